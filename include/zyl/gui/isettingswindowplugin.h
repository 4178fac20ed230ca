#pragma once

#include <zyl/gui/iguiplugin.h>
#include <zyl/gui/settingtabs.h>

// The settings window.
class ISettingsWindowPlugin : public virtual IGuiPlugin
{
public:
    using IPlugin::start;
    // Opens the window on the page; read-only unless a_canChange.
    virtual void start(SettingTabs a_tab, bool a_canChange) = 0;
};
