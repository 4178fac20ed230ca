#include "tests/plugin/fakes/services.h"

#include "include/weftline/reference/iterator.h"
#include "include/zyl/iaccountsplugin.h"
#include "include/zyl/ihistoryplugin.h"
#include "include/zyl/isecretplugin.h"
#include "include/zyl/izylserverplugin.h"
#include "include/zyl/settings/isettingsplugin.h"

CFakePluginManager::CFakePluginManager(Ptr<IZylCore> const& a_core)
    : CSmartObjectEx<IZylCore>(a_core)
{
    static wchar_t const kSubmodule[] = L"submodule";
    tags()->set_tag(kSubmodule, L"plugin manager");
}

Ptr<IIterator<IPlugin>> CFakePluginManager::pluginsIterator()
{
    return nullptr;
}

QListIterator<Ptr<IPlugin>> CFakePluginManager::externalPluginsIterator()
{
    return QListIterator<Ptr<IPlugin>>(m_external);
}

Ptr<IZylServerPlugin> CFakePluginManager::zylServer()
{
    return nullptr;
}

Ptr<IHistoryPlugin> CFakePluginManager::history()
{
    return nullptr;
}

Ptr<ISettingsPlugin> CFakePluginManager::settings()
{
    return nullptr;
}

Ptr<ISecretPlugin> CFakePluginManager::secret()
{
    return nullptr;
}

Ptr<IAccountsPlugin> CFakePluginManager::accounts()
{
    return nullptr;
}

std::vector<std::string>& releaseLog()
{
    static std::vector<std::string> log;
    return log;
}

bool g_watchReleases = false;
