/*
 * Gives plugins a base with default behaviour and short ways to the program's services. The plugin
 * manager is the parent object, and the services are reached from it through the core. Each
 * accessor looks its way up anew at every call and gives an empty pointer when a step is missing,
 * so callers must test what they get.
 */
#include <weftline/logger/log.h>
#include <weftline/plugin/cplugin.h>
#include <weftline/smartobject/propertiescontainer.h>
#include <zyl/application/iimagepathresolver.h>
#include <zyl/application/izylapplication.h>
#include <zyl/kernel/iaccountmanager.h>
#include <zyl/kernel/imessagepool.h>
#include <zyl/kernel/izylaccount.h>
#include <zyl/kernel/izylcore.h>

char const pluginInfoProperties[] = "info";

namespace {

// The logger is found by a cast across to another base of the manager; the result is null when the
// manager has no such base.
IObjectWithLogger const* loggerSideOf(Ptr<IPluginManager> const& a_manager)
{
    return dynamic_cast<IObjectWithLogger const*>(a_manager.get());
}

} // namespace

CPlugin::CPlugin(Ptr<IPluginManager> const& a_manager)
    : CSmartObjectEx<IPluginManager>(a_manager)
    , CopyLogger(loggerSideOf(a_manager))
{
}

CPlugin::~CPlugin() = default;

bool CPlugin::init()
{
    LOG_TRACE << L"[INIT] " << L"base plugin";
    // A default that a plugin can replace later under the same key; pluginInfo() reads the same
    // group.
    properties(QString::fromLatin1(pluginInfoProperties))
        .setValue(QStringLiteral("author"), QStringLiteral("No author"));
    return true;
}

int CPlugin::init(int a_stage)
{
    LOG_DEBUG << L"[INIT] " << L" at stage " << a_stage;
    // The base knows the single stage 0, in which the connections are set up.
    ZYL_ASSERT(a_stage == 0);
    setupInterconnections();
    return 0;
}

void CPlugin::setupInterconnections() { }

void CPlugin::start() { }

bool CPlugin::finish()
{
    return false;
}

CPropertiesContainer const& CPlugin::pluginInfo() const
{
    return properties(QString::fromLatin1(pluginInfoProperties));
}

sequence::deferred_result<void> CPlugin::close()
{
    return sequence::makeResult();
}

Ptr<IZylCore> CPlugin::core() const
{
    // Kept in a local so that the pointer tested is also the one used; a second lookup could have
    // another outcome.
    Ptr<IPluginManager> const manager = pluginManager();
    if (!manager)
        return {};
    return manager->core();
}

QList<QWidget*> CPlugin::settingWidgets()
{
    return {};
}

QList<QWidget*> CPlugin::settingWidgetsForSpecialPage(int)
{
    return {};
}

// The const is cast away just to ask for the parent.
Ptr<IPluginManager> CPlugin::pluginManager() const
{
    // The parent link is typed: whatever it yields is the manager.
    return dyn_cast<IPluginManager>(const_cast<CPlugin*>(this)->parent());
}

Ptr<IImagePathResolver const> CPlugin::imagePathResolver() const
{
    Ptr<IZylCore> const zylCore = core();
    if (!zylCore)
        return {};
    return zylCore->imagePathResolver();
}

Ptr<IMessagePool> CPlugin::messageManager() const
{
    Ptr<IZylCore> const zylCore = core();
    if (!zylCore)
        return {};
    return zylCore->messagePool();
}

Ptr<IZylApplication> CPlugin::application() const
{
    Ptr<IZylCore> const zylCore = core();
    if (!zylCore)
        return {};
    return zylCore->application();
}

Ptr<IAccountManager> CPlugin::accountManager() const
{
    Ptr<IZylCore> const zylCore = core();
    if (!zylCore)
        return {};
    return zylCore->accountManager();
}

Ptr<IZylAccount> CPlugin::activeZylAccount() const
{
    // Two steps can fail here: accountManager() is empty without a core, and the core may have no
    // manager to give.
    Ptr<IAccountManager> const accounts = accountManager();
    if (!accounts)
        return {};
    return accounts->activeZylAccount();
}
