#include "windowplaceholders.h"

#include <zyl/plugin/pluginnames.h>

CContactListPlaceholder::CContactListPlaceholder(Ptr<IPluginManager> const& a_manager)
    : TGuiWindowPlaceholder(a_manager, NPluginNames::contactList)
{
}

void CContactListPlaceholder::openContactList(Ptr<IZylContact> const&)
{
    logCall(L"openContactList");
}

void CContactListPlaceholder::hide()
{
    logCall(L"hide");
}

void CContactListPlaceholder::startSync(QString const&)
{
    logCall(L"startSync");
}

void CContactListPlaceholder::stopSync()
{
    logCall(L"stopSync");
}

CMessageWindowPlaceholder::CMessageWindowPlaceholder(Ptr<IPluginManager> const& a_manager)
    : TGuiWindowPlaceholder(a_manager, NPluginNames::messageWindow)
{
}

void CMessageWindowPlaceholder::openMessageWindow(Ptr<IZylContact> const&)
{
    logCall(L"openMessageWindow");
}

void CMessageWindowPlaceholder::openHistoryWidget(Ptr<IZylContact> const&)
{
    logCall(L"openHistoryWidget");
}

void CMessageWindowPlaceholder::addMessage(Ptr<IMessage>)
{
    logCall(L"addMessage");
}

Ptr<IZylContact> CMessageWindowPlaceholder::currentZylContact()
{
    logCall(L"currentZylContact");
    return Ptr<IZylContact>();
}

CAddContactPlaceholder::CAddContactPlaceholder(Ptr<IPluginManager> const& a_manager)
    : TGuiWindowPlaceholder(a_manager, NPluginNames::addContact)
{
}

void CAddContactPlaceholder::start()
{
    logCall(L"start");
}
