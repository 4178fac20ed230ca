/*
 * Binds a horizontal slider to an int setting. The range, step and limits come from
 * TRangedBinding; the slots here only pass changes on to it.
 */
#include "settingshslider.h"

SettingsHSlider::SettingsHSlider(QWidget* a_parent)
    : QSlider(a_parent)
{
    setOrientation(Qt::Horizontal);
}

SettingsHSlider::SettingsHSlider(Ptr<ISettingsPlugin> const& a_settings, QString const& a_key, QString const& a_group,
    int a_minimum, int a_maximum, QWidget* a_parent, bool a_shared)
    : QSlider(a_parent)
{
    setOrientation(Qt::Horizontal);
    init(a_settings, a_key, a_group, a_minimum, a_maximum, a_shared);
}

void SettingsHSlider::init(Ptr<ISettingsPlugin> const& a_settings, QString const& a_key, QString const& a_group,
    int a_minimum, int a_maximum, bool a_shared)
{
    // The range is set before the first value is shown. Limits of 0 and 1000 give a step of 10,
    // while 0 and 50 give the smallest step, 1.
    bindRange(a_settings, a_key, a_group, a_minimum, a_maximum, a_shared);
}

void SettingsHSlider::onSettingUpdated()
{
    showSetting();
}

void SettingsHSlider::onValueChanged(int)
{
    storeControl();
}

void SettingsHSlider::connectChange()
{
    ZYL_ASSERT(connect(this, SIGNAL(valueChanged(int)), this, SLOT(onValueChanged(int))));
}
