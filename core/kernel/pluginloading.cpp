/*
 * Fills the plug-in registry and brings what is in it to a usable state. Built-in plug-ins made by
 * factories and plug-ins found in libraries both pass through addPlugin(), which enters them by
 * name in m_plugins and at stage 0 in m_initStages. preparePlugins() then works m_initStages down
 * to empty, so it covers what was added before or during its run. Protocol plug-ins take another
 * road: they have no stages and go into the network and protocol tables. A built-in that cannot be
 * made trips an assertion, while a failing library or stage is noted as a load error and the rest
 * carries on.
 */
#include "pluginmanager.h"

#include <weftline/logger/log.h>
#include <weftline/reference/check_cast.h>
#include <weftline/sequence/exception.h>
#include <weftline/sequence/logic_error.h>
#include <zyl/application/iimagepathresolver.h>
#include <zyl/kernel/izylcore.h>
#include <zyl/kernel/pluginlibraries.h>
#include <zyl/plugin/ipluginfactory.h>
#include <zyl/plugin/pluginnames.h>
#include <zyl/plugins/iaccountsplugin.h>
#include <zyl/plugins/isecretplugin.h>
#include <zyl/plugins/izylserverplugin.h>
#include <zyl/protocol/iprotocol.h>
#include <zyl/protocol/iprotocolplugin.h>
#include <zyl/settings/isettingsplugin.h>

#include <QDir>
#include <QLibrary>
#include <QPluginLoader>

#include <stdexcept>
#include <string>

namespace NKernel {

namespace {

// The emptiness test comes at the start of a pass, so the twelfth pass can only confirm what the
// first eleven did. A plug-in present from the first pass may answer InitLater at stages 0 to 9
// and has to finish at stage 10.
constexpr int kMaxInitPasses = 12;

// The answers of a plug-in's staged init(int).
enum InitAnswer
{
    // Zero means success here, the reverse of the bool init() without a stage, where true does.
    InitDone = 0,
    InitFailed = 1,
    InitLater = 2,
};

wchar_t const kInitCycle[] = L"plugin init cycle";
QString const kNoPluginInterface = QStringLiteral("the library is neither a protocol plugin nor a plugin factory");
QString const kProtocolInitFailed = QStringLiteral("init of the protocol plugin failed");

void logLibraryLoaded(QString const& a_path)
{
    LOG_INFO << L"Plugins from library " << a_path.toStdWString() << L" loaded";
}

} // namespace

// Looks the factory up by name, narrows what it made to T and runs the unstaged init(). The
// plug-in is not registered yet: the caller does that, which lets loadPlugins() choose the two
// orders separately.
template <class T> Ptr<T> CPluginManager::createBuiltin(QString const& a_name, Ptr<IZylCore> const& a_core) const
{
    BuiltinPluginFactory const factory = m_builtinFactories.value(a_name);
    if (!factory) {
        LOG_ERROR << L"no factory for the built-in plugin " << a_name.toStdWString();
        ZYL_ASSERT_FAIL("no factory for a built-in plugin");
    }
    Ptr<IPlugin> const made = factory(a_core);
    Ptr<T> const plugin = made ? check_cast<T>(made) : Ptr<T>();
    // The pointer is tested first, so init() is not called when the factory gave nothing.
    ZYL_ASSERT(plugin && plugin->init());
    return plugin;
}

void CPluginManager::loadPlugins()
{
    Ptr<IZylCore> const core = _core();

    // Settings are made and registered first, so the plug-ins created after them can already find
    // them through the manager.
    m_settings = createBuiltin<ISettingsPlugin>(NPluginNames::settings, core);
    ZYL_ASSERT(addPlugin(m_settings));

    Ptr<ISecretPlugin> const secret = createBuiltin<ISecretPlugin>(NPluginNames::secret, core);
    ZYL_ASSERT(addPlugin(secret));
    // m_secret is only a weak link. The local pointer holds the plug-in until addPlugin() has
    // stored it, and from then on the registry does.
    m_secret = secret;

    m_account = createBuiltin<IAccountsPlugin>(NPluginNames::accounts, core);

    m_zylServer = createBuiltin<IZylServerPlugin>(NPluginNames::zylServer, core);
    ZYL_ASSERT(addPlugin(m_zylServer));

    // Made before the service plug-in, registered after it.
    ZYL_ASSERT(addPlugin(m_account));

    core->loadStaticPlugins();
}

// Refuses an empty or taken name before touching either map, so the plug-in registered first keeps
// the name. The name is read once, here, and must therefore be set by now.
bool CPluginManager::addPlugin(Ptr<IPlugin> const& a_plugin)
{
    ZYL_ASSERT(a_plugin);
    QString const name = pluginName(a_plugin);
    if (name.isEmpty() || m_plugins.contains(name))
        return false;
    m_plugins.insert(name, a_plugin);
    m_initStages.insert(a_plugin, 0);
    return true;
}

bool CPluginManager::preparePlugins()
{
    LOG_INFO << L"[begin] " << kInitCycle;
    try {
        for (int pass = 0; pass < kMaxInitPasses; ++pass) {
            if (m_initStages.isEmpty()) {
                LOG_INFO << L"[end] " << kInitCycle;
                return true;
            }
            initPluginStep();
        }
        // Thrown as a pointer, which the first handler matches through the base class. The bare
        // throw passes that same pointer on, so a caller has to catch a pointer as well.
        throw new std::logic_error("init stages is too big");
    } catch (std::exception const* a_error) {
        LOG_ERROR << L"[end] " << kInitCycle << L" with error: " << a_error->what();
        throw;
    } catch (sequence::exception const& a_error) {
        LOG_ERROR << L"[end] " << kInitCycle << L" with error: " << sequence::info(a_error).toStdWString();
        throw;
    } catch (...) {
        LOG_ERROR << L"[end] " << kInitCycle << L" with unknown error";
        throw;
    }
}

// Gives each plug-in still waiting one call at its current stage. Done and failed ones leave
// m_initStages, and the others come back in the next pass.
void CPluginManager::initPluginStep()
{
    // The loop removes entries, and an init() may add plug-ins, so it walks a copy of the keys. A
    // plug-in added meanwhile gets its stage 0 in the next pass.
    QList<Ptr<IPlugin>> const snapshot = m_initStages.keys();
    for (Ptr<IPlugin> const& plugin : snapshot) {
        std::wstring const name = pluginName(plugin).toStdWString();
        int const stage = m_initStages.value(plugin, 0);
        LOG_INFO << L"call plugin " << name << L" init with stage " << stage;
        switch (plugin->init(stage)) {
        case InitDone:
            LOG_INFO << L"plugin " << name << L" init complete";
            m_initStages.remove(plugin);
            break;
        case InitLater:
            LOG_INFO << L"plugin " << name << L" must init later";
            // insert() replaces the value of an existing key: a plug-in that answers InitLater at
            // stage 0 is called with 1 next time.
            m_initStages.insert(plugin, stage + 1);
            break;
        case InitFailed:
            LOG_ERROR << L"plugin " << name << L" init failed";
            // The source noted here is the plug-in's name; failures met while loading a library
            // note its path instead.
            recordLoadError(pluginName(plugin), QStringLiteral("init failed at stage %1").arg(stage));
            m_initStages.remove(plugin);
            m_plugins.remove(pluginName(plugin));
            break;
        default:
            ZYL_ASSERT_FAIL("no case assert");
        }
    }
}

void CPluginManager::loadExternalPlugins()
{
    LOG_INFO << L"Загружаем внешнии плагины";
    Ptr<IImagePathResolver const> const resolver = _core()->imagePathResolver();
    ZYL_ASSERT(resolver);
    QDir const folder(resolver->protocolPluginPath());
    LOG_TRACE << L"Считываем библиотеки из директории " << folder.path().toStdWString();
    for (QString const& path : pluginLibraries(folder.path())) {
        QPluginLoader loader(path);
        // Has to be set before load(), and has to agree with kManagerOpenFlags, with which
        // CMappedPluginLibraries opens the same files.
        loader.setLoadHints(QLibrary::ExportExternalSymbolsHint);
        LOG_DEBUG << L"Загружаем библиотеку " << loader.fileName().toStdWString();
        loader.load();
        // The result of load() needs no test of its own: instance() is null when loading failed,
        // and errorString() then tells why.
        QObject* const root = loader.instance();
        // The loader goes, the library stays for the life of the process.
        if (root && tryLoadExternPlugin(root, path))
            continue;
        // Taken before unload(), which can replace the loader's error text. A root that did load
        // but offers neither interface leaves no such text, hence the fixed one.
        QString const error = root ? kNoPluginInterface : loader.errorString();
        loader.unload();
        LOG_WARN << L"Не удалось загрузить библиотеку " << loader.fileName().toStdWString() << L":"
                 << error.toStdWString();
        recordLoadError(path, error);
    }
}

// True means the library was recognised and must stay loaded, not that it gave a usable plug-in.
// The protocol interface is tried first, so a root offering both counts as a protocol plug-in.
bool CPluginManager::tryLoadExternPlugin(QObject* a_root, QString const& a_path)
{
    LOG_TRACE << L"Пытаемся привести динамическую библиотеку к интерфейсу протокольного плагина";
    // qt_metacast() answers with a void pointer already adjusted to the interface of that
    // identifier, or null, which is what makes the static_cast valid.
    if (auto* protocolPlugin = static_cast<IProtocolPlugin*>(a_root->qt_metacast(ZYL_PROTOCOL_PLUGIN_IID))) {
        if (registerProtocolPlugin(protocolPlugin, a_path))
            logLibraryLoaded(a_path);
        return true;
    }
    LOG_TRACE << L"Пытаемся привести динамическую библиотеку к интерфейсу внешнего плагина";
    auto* factory = dynamic_cast<IPluginFactory*>(a_root);
    if (!factory)
        return false;
    LOG_INFO << L"Load external plugin library " << a_path.toStdWString();
    for (Ptr<IPlugin> const& plugin : factory->create(_core())) {
        if (!plugin)
            continue;
        // A plug-in fills its information set, and so its name, in init().
        bool const initialised = plugin->init();
        QString const name = pluginName(plugin);
        // A plug-in that could not initialise is left out: it would be
        // staged and used half made.
        if (!initialised) {
            LOG_ERROR << L"Init dynamic plugin " << name.toStdWString() << L" from library " << a_path.toStdWString()
                      << L" failed";
            recordLoadError(a_path, QStringLiteral("init of plugin \"%1\" failed").arg(name));
            continue;
        }
        LOG_INFO << L"Try load and init plugin " << name.toStdWString();
        // One refused plug-in does not stop the others of the same factory. Those accepted are
        // initialised again, by stages, in preparePlugins().
        if (!addPlugin(plugin)) {
            LOG_ERROR << L"Dynamic plugin " << name.toStdWString() << L" from library " << a_path.toStdWString()
                      << L" has an empty or taken name";
            recordLoadError(a_path, QStringLiteral("plugin name \"%1\" is empty or taken").arg(name));
            continue;
        }
        // A separate list with its own references: forgetPlugin() takes a closed plug-in out of
        // m_plugins only.
        m_externalPlugins.append(plugin);
    }
    logLibraryLoaded(a_path);
    return true;
}

bool CPluginManager::registerProtocolPlugin(IProtocolPlugin* a_plugin, QString const& a_path)
{
    // The plug-in may know its network only once it has initialised.
    LOG_DEBUG << L"Инициализируем плагин протокола из " << a_path.toStdWString();
    Ptr<IImagePathResolver const> const resolver = _core()->imagePathResolver();
    if (!a_plugin->init(resolver ? resolver->guiPixmapPath() : QString())) {
        LOG_ERROR << L"Init of protocol plugin " << a_path.toStdWString() << L" failed";
        recordLoadError(a_path, kProtocolInitFailed);
        return false;
    }
    // A later plug-in for the same network replaces the earlier one here, whereas
    // registerProtocol() keeps the first protocol of a signature.
    m_networkPlugins.insert(a_plugin->network(), a_plugin);
    for (int index = 0; index < a_plugin->protocolCount(); ++index) {
        IProtocol* const protocol = a_plugin->protocolByIndex(index);
        if (!protocol) {
            LOG_ERROR << L"protocol plugin " << a_plugin->network().text().toStdWString() << L" gave no protocol at "
                      << index;
            continue;
        }
        LOG_TRACE << L"Загружем протокол " << protocol->name().toStdWString();
        // The answer is not needed: a taken signature is logged there, and the remaining protocols
        // are still registered.
        registerProtocol(protocol);
    }
    return true;
}

} // namespace NKernel
