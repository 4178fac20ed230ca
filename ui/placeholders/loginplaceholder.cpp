/*
 * Stands in for the login plug-in: login() logs the call and ignores its argument.
 */
#include "loginplaceholder.h"

#include <zyl/plugin/pluginnames.h>

CLoginPlaceholder::CLoginPlaceholder(Ptr<IPluginManager> const& a_manager)
    : TGuiPlaceholderPlugin(a_manager, NPluginNames::loginPlugin)
{
}

void CLoginPlaceholder::login(bool)
{
    logCall(L"login");
}
