#pragma once

#include <weftline/logger/object_with_logger.h>
#include <weftline/reference/weak.h>
#include <weftline/sequence/deferred_result.h>
#include <weftline/sequence/exception.h>
#include <weftline/smartobject/smartobject.h>
#include <zyl/plugin/builtinpluginfactories.h>
#include <zyl/plugin/ipluginmanager.h>
#include <zyl/plugin/pluginloaderror.h>
#include <zyl/protocol/protocolrecords.h>

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

class IAccountsPlugin;
class IHistoryPlugin;
class IProtocol;
class IProtocolPlugin;
class ISecretPlugin;
class ISettingsPlugin;
class IZylCore;
class IZylServerPlugin;
class QObject;

namespace NKernel {

// The one plug-in manager of the process: creates, loads, initialises in
// stages, registers and closes every plug-in, and keeps the protocols the
// protocol plug-in libraries offer.
class CPluginManager : public CSmartObjectEx<ISmartObject>, public virtual IPluginManager, public CopyLogger
{
    Q_OBJECT
    Q_INTERFACES(IPluginManager)

public:
    // a_builtinFactories makes the built-in kernel plug-ins loadPlugins()
    // needs: settings, secret store, accounts and service client.
    CPluginManager(Ptr<IZylCore> const& a_core, BuiltinPluginFactories a_builtinFactories);
    ~CPluginManager() override;

    Ptr<IIterator<IPlugin>> pluginsIterator() override;
    QListIterator<Ptr<IPlugin>> externalPluginsIterator() override;
    bool addPlugin(Ptr<IPlugin> const& a_plugin) override;
    bool preparePlugins() override;
    void loadPlugins() override;
    void loadExternalPlugins() override;
    bool registerPlugin(Ptr<IPlugin> const& a_plugin) override;
    Ptr<IPlugin> _plugin(QString const& a_name) const override;
    Ptr<IPlugin> requiredPlugin(QString const& a_name) const override;
    bool unregisterPlugin(Ptr<IPlugin> const& a_plugin) override;
    int protocolCount() override;
    IProtocol* protocolByIndex(int a_index) override;
    IProtocol* protocolBySign(QString const& a_signature) override;
    bool canClose() override;
    Ptr<IZylServerPlugin> zylServer() override;
    Ptr<IHistoryPlugin> history() override;
    Ptr<ISettingsPlugin> settings() override;
    Ptr<ISecretPlugin> secret() override;
    Ptr<IAccountsPlugin> accounts() override;
    Ptr<IZylCore> core() override;
    Network normalizeNetwork(QString const& a_network) const override;
    Protocol normalizeProtocol(QString const& a_protocol) const override;
    QString normalizeAccountUin(QString const& a_uin, Protocol const& a_protocol) const override;
    QString normalizeAccountUin(QString const& a_uin, IProtocol* a_protocol) const override;
    QString normalizeAccountUin(QString const& a_uin, Network const& a_network) const override;
    Protocol defaultProtocol(QString const& a_uin, Network const& a_network) const override;
    Network networkForProtocol(Protocol const& a_protocol) const override;
    QList<PluginLoadError> loadErrors() const override;

    // Completes when every registered plug-in has closed; fails with the
    // first pass whose failures are not all waits.
    sequence::deferred_result<void> close();
    bool registerProtocol(IProtocol* a_protocol);

signals:
    void protocolRegistered(IProtocol* a_protocol);

private:
    Ptr<IZylCore> _core() const;
    static QString pluginName(Ptr<IPlugin> const& a_plugin);

    template <class T> Ptr<T> createBuiltin(QString const& a_name, Ptr<IZylCore> const& a_core) const;
    void initPluginStep();
    bool tryLoadExternPlugin(QObject* a_root, QString const& a_path);
    // A plug-in whose init() answers false is logged, kept among the load
    // errors and left out (false); its library stays loaded.
    bool registerProtocolPlugin(IProtocolPlugin* a_plugin, QString const& a_path);
    void recordLoadError(QString const& a_source, QString const& a_text);

    sequence::deferred_result<void> closeAllPlugins();
    sequence::deferred_result<void> closePlugin(Ptr<IPlugin> const& a_plugin);
    void closePluginSuccess(Ptr<IPlugin> const& a_plugin);
    void closePluginFailure(Ptr<IPlugin> const& a_plugin, sequence::exception const& a_failure);
    void forgetPlugin(Ptr<IPlugin> const& a_plugin);
    sequence::deferred_result<void> closePluginsError(sequence::exception const& a_failure);
    void closePluginEnd();

    BuiltinPluginFactories m_builtinFactories;
    QList<PluginLoadError> m_loadErrors;
    QHash<QString, Ptr<IPlugin>> m_plugins;
    Ptr<IAccountsPlugin> m_account;
    Ptr<ISettingsPlugin> m_settings;
    Ptr<IZylServerPlugin> m_zylServer;
    weak_link<ISecretPlugin> m_secret;
    weak_link<IHistoryPlugin> m_history;
    QMap<Network, IProtocolPlugin*> m_networkPlugins;
    QList<IProtocol*> m_protocols;
    QMap<QString, IProtocol*> m_protocolsBySignature;
    QList<Ptr<IPlugin>> m_externalPlugins;
    QMap<Ptr<IPlugin>, int> m_initStages;
    // The close in progress: the first failure that was not a wait, and the
    // number of plug-ins registered when the current pass began.
    sequence::exception m_closeFailure;
    int m_closePassSize = 0;
    // Its result, which a close asked for meanwhile answers too.
    std::optional<sequence::deferred_result<void>> m_closing;
};

} // namespace NKernel
