#pragma once

#include "guiplaceholderplugin.h"
#include <zyl/gui/iaddcontactplugin.h>
#include <zyl/gui/icontactlistplugin.h>
#include <zyl/gui/imessagewindowplugin.h>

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

class CAddContactPlaceholder : public TGuiWindowPlaceholder<IAddContactPlugin>
{
public:
    explicit CAddContactPlaceholder(Ptr<IPluginManager> const& a_manager);

    void start() override;
};
