/*
 * Stands in for the contact list window: every call only writes its name to logCall() and drops
 * its arguments, while the base gets the contact list's plugin name.
 */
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
