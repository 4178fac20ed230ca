/*
 * Binds a spin box to an int setting, with range and step handled by TRangedBinding.
 */
#include "settingspinbox.h"

SettingSpinBox::SettingSpinBox(QWidget* a_parent)
    : QSpinBox(a_parent)
{
}

SettingSpinBox::SettingSpinBox(Ptr<ISettingsPlugin> const& a_settings, QString const& a_key, QString const& a_group,
    int a_minimum, int a_maximum, QWidget* a_parent, bool a_shared)
    : QSpinBox(a_parent)
{
    init(a_settings, a_key, a_group, a_minimum, a_maximum, a_shared);
}

void SettingSpinBox::init(Ptr<ISettingsPlugin> const& a_settings, QString const& a_key, QString const& a_group,
    int a_minimum, int a_maximum, bool a_shared)
{
    bindRange(a_settings, a_key, a_group, a_minimum, a_maximum, a_shared);
}

void SettingSpinBox::onSettingUpdated()
{
    showSetting();
}

void SettingSpinBox::onValueChanged(int)
{
    // With Qt's default keyboard tracking, typing also fires valueChanged: in a range of 0 to 100,
    // typing 25 into an empty box stores 2, then 25.
    storeControl();
}

void SettingSpinBox::connectChange()
{
    ZYL_ASSERT(connect(this, SIGNAL(valueChanged(int)), this, SLOT(onValueChanged(int))));
}
