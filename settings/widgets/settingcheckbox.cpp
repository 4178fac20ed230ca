/*
 * Connects a check box to the shared binding flow. A change of the setting is shown through
 * showSetting(), and a change of the box is stored through storeControl(). Showing a value makes
 * stateChanged fire too, but that echo equals the setting and is not written again.
 */
#include "settingcheckbox.h"

SettingCheckBox::SettingCheckBox(QWidget* a_parent)
    : QCheckBox(a_parent)
{
}

SettingCheckBox::SettingCheckBox(Ptr<ISettingsPlugin> const& a_settings, QString const& a_key, QString const& a_group,
    bool a_inverted, QWidget* a_parent, bool a_shared)
    : QCheckBox(a_parent)
{
    init(a_settings, a_key, a_group, a_inverted, a_shared);
}

void SettingCheckBox::init(Ptr<ISettingsPlugin> const& a_settings, QString const& a_key, QString const& a_group,
    bool a_inverted, bool a_shared)
{
    bindCheckable(a_settings, a_key, a_group, a_inverted, a_shared);
}

void SettingCheckBox::onSettingUpdated()
{
    showSetting();
}

void SettingCheckBox::onStateChanged(int)
{
    storeControl();
}

void SettingCheckBox::connectChange()
{
    ZYL_ASSERT(connect(this, SIGNAL(stateChanged(int)), this, SLOT(onStateChanged(int))));
}
