/*
 * Keeps a combo box's current index and an int setting equal. Both directions pass through
 * accepts(), so an index outside the present items is neither shown nor stored.
 */
#include "settingcombobox.h"

SettingComboBox::SettingComboBox(QWidget* a_parent)
    : QComboBox(a_parent)
{
}

SettingComboBox::SettingComboBox(Ptr<ISettingsPlugin> const& a_settings, QString const& a_key, QString const& a_group,
    QStringList const& a_items, QWidget* a_parent, bool a_shared)
    : QComboBox(a_parent)
{
    init(a_settings, a_key, a_group, a_items, a_shared);
}

void SettingComboBox::init(Ptr<ISettingsPlugin> const& a_settings, QString const& a_key, QString const& a_group,
    QStringList const& a_items, bool a_shared)
{
    requireUnbound();
    // The items go in before attach() shows the setting; with none present, accepts() would refuse
    // every index. Adding items may select the first one, which writes nothing because the change
    // signal is not connected yet.
    attach(a_settings, a_key, a_group, a_shared, [&] { addItems(a_items); });
}

int SettingComboBox::controlValue() const
{
    return currentIndex();
}

void SettingComboBox::setControlValue(int a_value)
{
    if (accepts(a_value) && currentIndex() != a_value)
        setCurrentIndex(a_value);
}

void SettingComboBox::onSettingUpdated()
{
    showSetting();
}

void SettingComboBox::onCurrentIndexChanged(int)
{
    storeControl();
}

bool SettingComboBox::accepts(int a_value) const
{
    return a_value >= 0 && a_value < count();
}

void SettingComboBox::connectChange()
{
    ZYL_ASSERT(connect(this, SIGNAL(currentIndexChanged(int)), this, SLOT(onCurrentIndexChanged(int))));
}
