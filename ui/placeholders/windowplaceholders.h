#pragma once

#include "guiplaceholderplugin.h"
#include <zyl/gui/icontactlistplugin.h>
#include <zyl/gui/isettingswindowplugin.h>

class CContactListPlaceholder : public TGuiWindowPlaceholder<IContactListPlugin>
{
public:
    explicit CContactListPlaceholder(Ptr<IPluginManager> const& a_manager);

    void openContactList(Ptr<IZylContact> const& a_contact) override;
    void hide() override;
    void startSync(QString const& a_text) override;
    void stopSync() override;
};

class CSettingsWindowPlaceholder : public TGuiWindowPlaceholder<ISettingsWindowPlugin>
{
public:
    explicit CSettingsWindowPlaceholder(Ptr<IPluginManager> const& a_manager);

    using ISettingsWindowPlugin::start;
    void start(SettingTabs a_tab, bool a_canChange) override;
};
