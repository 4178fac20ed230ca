/*
 * Ties a line edit to a text setting. Each edit by the user is stored at once if accepts() lets it
 * through, and a change of the setting replaces the text.
 */
#include "settinglineedit.h"

SettingLineEdit::SettingLineEdit(QWidget* a_parent)
    : QLineEdit(a_parent)
{
}

SettingLineEdit::SettingLineEdit(Ptr<ISettingsPlugin> const& a_settings, QString const& a_key, QString const& a_group,
    bool a_emptyAllowed, QWidget* a_parent, bool a_shared)
    : QLineEdit(a_parent)
{
    init(a_settings, a_key, a_group, a_emptyAllowed, a_shared);
}

void SettingLineEdit::init(Ptr<ISettingsPlugin> const& a_settings, QString const& a_key, QString const& a_group,
    bool a_emptyAllowed, bool a_shared)
{
    requireUnbound();
    m_emptyAllowed = a_emptyAllowed;
    attach(a_settings, a_key, a_group, a_shared);
}

QString SettingLineEdit::controlValue() const
{
    return text();
}

void SettingLineEdit::setControlValue(QString const& a_value)
{
    // setText() moves the cursor to the end, so equal text is left alone; otherwise an update
    // caused by typing would disturb the edit.
    if (text() != a_value)
        setText(a_value);
}

void SettingLineEdit::onSettingUpdated()
{
    showSetting();
}

void SettingLineEdit::onTextEdited(QString const&)
{
    storeControl();
}

bool SettingLineEdit::accepts(QString const& a_value) const
{
    return m_emptyAllowed || !a_value.isEmpty();
}

void SettingLineEdit::connectChange()
{
    // textEdited, unlike textChanged, is not emitted by setText(), so showing a setting writes
    // nothing.
    ZYL_ASSERT(connect(this, SIGNAL(textEdited(const QString&)), this, SLOT(onTextEdited(const QString&))));
}
