/*
 * Binds a checkable button to a bool setting, storing on clicks and showing on updates.
 */
#include "settingpushbutton.h"

CSettingPushButton::CSettingPushButton(Ptr<ISettingsPlugin> const& a_settings, QString const& a_key,
    QString const& a_group, bool a_inverted, QWidget* a_parent, bool a_shared)
    : QPushButton(a_parent)
{
    // Must come before binding: setChecked() has no effect on a button that is not checkable.
    setCheckable(true);
    bindCheckable(a_settings, a_key, a_group, a_inverted, a_shared);
}

void CSettingPushButton::onSettingUpdated()
{
    showSetting();
}

void CSettingPushButton::onStateChanged(bool)
{
    storeControl();
}

void CSettingPushButton::connectChange()
{
    ZYL_ASSERT(connect(this, SIGNAL(clicked(bool)), this, SLOT(onStateChanged(bool))));
}
