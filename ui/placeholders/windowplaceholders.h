#pragma once

#include "guiplaceholderplugin.h"
#include <zyl/gui/icontactlistplugin.h>
#include <zyl/gui/imessagewindowplugin.h>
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

class CMessageWindowPlaceholder : public TGuiWindowPlaceholder<IMessageWindowPlugin>
{
public:
    explicit CMessageWindowPlaceholder(Ptr<IPluginManager> const& a_manager);

    void openMessageWindow(Ptr<IZylContact> const& a_contact) override;
    void openHistoryWidget(Ptr<IZylContact> const& a_contact) override;
    void addMessage(Ptr<IMessage> a_message) override;
    Ptr<IZylContact> currentZylContact() override;
};

class CSettingsWindowPlaceholder : public TGuiWindowPlaceholder<ISettingsWindowPlugin>
{
public:
    explicit CSettingsWindowPlaceholder(Ptr<IPluginManager> const& a_manager);

    using ISettingsWindowPlugin::start;
    void start(SettingTabs a_tab, bool a_canChange) override;
};
