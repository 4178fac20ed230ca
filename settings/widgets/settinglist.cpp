/*
 * Keeps the current item of a list and a text setting equal, matching by the item's text. Unlike
 * the bindings that call requireUnbound(), init() may run again: it first takes down the old
 * connection, control and items, then attaches as if new.
 */
#include "settinglist.h"

#include <QSignalBlocker>

SettingList::SettingList(QWidget* a_parent)
    : QListWidget(a_parent)
{
}

SettingList::SettingList(Ptr<ISettingsPlugin> const& a_settings, QString const& a_key, QString const& a_group,
    QStringList const& a_items, QWidget* a_parent, bool a_shared)
    : QListWidget(a_parent)
{
    init(a_settings, a_key, a_group, a_items, a_shared);
}

void SettingList::init(Ptr<ISettingsPlugin> const& a_settings, QString const& a_key, QString const& a_group,
    QStringList const& a_items, bool a_shared)
{
    if (m_settingControl) {
        // connectChange() connects again below.
        disconnect(this, SIGNAL(currentTextChanged(QString)), this, SLOT(onTextChanged(QString)));
        // Deleting the old control also ends its connections, so changes of the old key no longer
        // reach this list.
        detach();
        // clear() can change the current item; the blocker keeps that from other listeners as
        // well.
        QSignalBlocker const blocker(this);
        clear();
    }
    attach(a_settings, a_key, a_group, a_shared, [&] { addItems(a_items); });
}

QString SettingList::controlValue() const
{
    QListWidgetItem const* const current = currentItem();
    return current ? current->text() : QString();
}

void SettingList::setControlValue(QString const& a_value)
{
    if (controlValue() == a_value)
        return;
    // The whole text must match, including case. If several items carry the same text, the first
    // becomes current.
    QList<QListWidgetItem*> const matches = findItems(a_value, Qt::MatchExactly);
    if (!matches.isEmpty()) {
        setCurrentItem(matches.first());
        return;
    }
    // Showing a wrong item would mislead; clearing must not erase the setting.
    QSignalBlocker const blocker(this);
    setCurrentItem(nullptr);
}

void SettingList::onSettingUpdated()
{
    showSetting();
}

void SettingList::onTextChanged(QString const&)
{
    storeControl();
}

void SettingList::connectChange()
{
    ZYL_ASSERT(connect(this, SIGNAL(currentTextChanged(QString)), this, SLOT(onTextChanged(QString))));
}
