/*
 * Answers look-ups in the tables that loading fills, and translates between networks, protocols
 * and account names. Plug-ins are found by registered name, protocols by position or by signature.
 * The translations ask the protocol or its plug-in first and fall back on the text form when none
 * is registered, so they give an answer for unknown networks too. Accessors for particular
 * plug-ins return members set by loadPlugins(), except history(), which searches on first use.
 */
#include "pluginmanager.h"

#include <weftline/logger/log.h>
#include <weftline/reference/iterator_impl.h>
#include <weftline/smartobject/propertiescontainer.h>
#include <zyl/kernel/izylcore.h>
#include <zyl/plugin/pluginmanagererrors.h>
#include <zyl/plugin/pluginnames.h>
#include <zyl/plugins/iaccountsplugin.h>
#include <zyl/plugins/ihistoryplugin.h>
#include <zyl/plugins/isecretplugin.h>
#include <zyl/plugins/izylserverplugin.h>
#include <zyl/protocol/iprotocol.h>
#include <zyl/protocol/iprotocolplugin.h>
#include <zyl/settings/isettingsplugin.h>

#include <utility>

namespace NKernel {

namespace {

wchar_t const kSubmoduleTag[] = L"submodule";
QString const kSignatureEnd = QStringLiteral("://");

} // namespace

CPluginManager::CPluginManager(Ptr<IZylCore> const& a_core, BuiltinPluginFactories a_builtinFactories)
    : CSmartObjectEx<ISmartObject>(a_core)
    , m_builtinFactories(std::move(a_builtinFactories))
{
    tags()->set_tag(kSubmoduleTag, L"plugin manager");
}

CPluginManager::~CPluginManager() = default;

// The core is handed to the base class as parent and read back from there. The const_cast lets
// const methods reach parent().
Ptr<IZylCore> CPluginManager::_core() const
{
    return check_cast<IZylCore>(const_cast<CPluginManager*>(this)->parent());
}

Ptr<IZylCore> CPluginManager::core()
{
    return _core();
}

// Asks the plug-in anew on each call, so the answer can differ from the key it was registered
// under. A missing name gives an empty string, which addPlugin() refuses. The pointer must not be
// null.
QString CPluginManager::pluginName(Ptr<IPlugin> const& a_plugin)
{
    return a_plugin->pluginInfo().value(Value_Name).toString();
}

QList<PluginLoadError> CPluginManager::loadErrors() const
{
    return m_loadErrors;
}

void CPluginManager::recordLoadError(QString const& a_source, QString const& a_text)
{
    m_loadErrors.append({ a_source, a_text });
}

Ptr<IIterator<IPlugin>> CPluginManager::pluginsIterator()
{
    // values() builds a new list, so plug-ins registered or forgotten later do not disturb the
    // iteration. The order is that of a hash, not of registration.
    return makeIterator<IPlugin>(m_plugins.values());
}

QListIterator<Ptr<IPlugin>> CPluginManager::externalPluginsIterator()
{
    return QListIterator<Ptr<IPlugin>>(m_externalPlugins);
}

bool CPluginManager::registerPlugin(Ptr<IPlugin> const&)
{
    ZYL_ASSERT_FAIL("registerPlugin is not supported: plugins are registered by addPlugin");
}

// Null for a name that is not registered; requiredPlugin() is the variant for callers that cannot
// go on without it.
Ptr<IPlugin> CPluginManager::_plugin(QString const& a_name) const
{
    return m_plugins.value(a_name);
}

Ptr<IPlugin> CPluginManager::requiredPlugin(QString const& a_name) const
{
    Ptr<IPlugin> const result = _plugin(a_name);
    if (!result)
        throwPluginNotFound(a_name);
    return result;
}

bool CPluginManager::unregisterPlugin(Ptr<IPlugin> const&)
{
    return true;
}

bool CPluginManager::canClose()
{
    return true;
}

Ptr<IZylServerPlugin> CPluginManager::zylServer()
{
    return m_zylServer;
}

Ptr<ISettingsPlugin> CPluginManager::settings()
{
    return m_settings;
}

Ptr<IAccountsPlugin> CPluginManager::accounts()
{
    return m_account;
}

Ptr<ISecretPlugin> CPluginManager::secret()
{
    return *m_secret;
}

Ptr<IHistoryPlugin> CPluginManager::history()
{
    // The weak link does not keep the plug-in alive, so once it has gone the search by name runs
    // again. While something else still holds it, the cached one is returned without asking
    // whether it is still registered.
    if (Ptr<IHistoryPlugin> cached = *m_history)
        return cached;
    Ptr<IHistoryPlugin> const found = check_cast<IHistoryPlugin>(requiredPlugin(NPluginNames::history));
    m_history = found;
    return found;
}

bool CPluginManager::registerProtocol(IProtocol* a_protocol)
{
    ZYL_ASSERT(a_protocol);
    QString const signature = a_protocol->signature();
    LOG_DEBUG << L"Регистрируем протокол с сигнатурой" << signature.toStdWString();
    // The signature is the identity of a protocol: a second one with the same signature is
    // refused, and the first stays in both tables.
    if (protocolBySign(signature)) {
        LOG_ERROR << L"Такой протокол уже существует";
        return false;
    }
    m_protocols.append(a_protocol);
    m_protocolsBySignature.insert(signature, a_protocol);
    // Emitted after both tables are filled, so a slot can already find the protocol by index or
    // signature.
    emit protocolRegistered(a_protocol);
    return true;
}

int CPluginManager::protocolCount()
{
    return m_protocols.size();
}

IProtocol* CPluginManager::protocolByIndex(int a_index)
{
    return a_index >= 0 && a_index < m_protocols.size() ? m_protocols.at(a_index) : nullptr;
}

IProtocol* CPluginManager::protocolBySign(QString const& a_signature)
{
    return m_protocolsBySignature.value(a_signature);
}

Network CPluginManager::normalizeNetwork(QString const& a_network) const
{
    return Network(a_network.toLower());
}

Protocol CPluginManager::normalizeProtocol(QString const& a_protocol) const
{
    return Protocol(a_protocol.toLower());
}

QString CPluginManager::normalizeAccountUin(QString const& a_uin, Protocol const& a_protocol) const
{
    IProtocol* const protocol = m_protocolsBySignature.value(a_protocol.text());
    // The spelling rules belong to the protocol; without a registered one the name is returned
    // unchanged.
    return protocol ? protocol->normalizeUIN(a_uin) : a_uin;
}

QString CPluginManager::normalizeAccountUin(QString const& a_uin, IProtocol* a_protocol) const
{
    ZYL_ASSERT(a_protocol);
    return a_protocol->normalizeUIN(a_uin);
}

QString CPluginManager::normalizeAccountUin(QString const& a_uin, Network const& a_network) const
{
    IPluginManager const& self = *this;
    // Goes by way of the protocol: the network's default is chosen for this very name, and the
    // overload for Protocol then looks it up by signature.
    return self.normalizeAccountUin(a_uin, self.defaultProtocol(a_uin, a_network));
}

Protocol CPluginManager::defaultProtocol(QString const& a_uin, Network const& a_network) const
{
    if (IProtocolPlugin* const plugin = m_networkPlugins.value(a_network)) {
        // The plug-in may offer several protocols depending on the account name, and the first
        // counts as the default. An empty list or a null first entry falls through to the
        // signature built from the network's text.
        QList<IProtocol*> const protocols = plugin->protocolsFor(a_uin);
        if (!protocols.isEmpty() && protocols.first())
            return Protocol(protocols.first()->signature());
    }
    return Protocol(a_network.text() + kSignatureEnd);
}

Network CPluginManager::networkForProtocol(Protocol const& a_protocol) const
{
    IProtocol* const protocol = m_protocolsBySignature.value(a_protocol.text());
    if (protocol && protocol->plugin())
        return protocol->plugin()->network();
    return Network(QString(a_protocol.text()).remove(kSignatureEnd));
}

} // namespace NKernel
