#pragma once

#include "include/weftline/logger/object_with_logger.h"
#include "include/weftline/smartobject/smartobject.h"
#include "include/zyl/iaccountmanager.h"
#include "include/zyl/iaccountsplugin.h"
#include "include/zyl/ihistoryplugin.h"
#include "include/zyl/iimagepathresolver.h"
#include "include/zyl/iimagerepository.h"
#include "include/zyl/imessagepool.h"
#include "include/zyl/ipluginmanager.h"
#include "include/zyl/isecretplugin.h"
#include "include/zyl/izylaccount.h"
#include "include/zyl/izylapplication.h"
#include "include/zyl/izylcore.h"
#include "include/zyl/izylserverplugin.h"
#include "settings/secretkeystore.h"

#include <QObject>

// The account manager as the settings see it: the active account and the
// four account signals, which the test emits.
class CFakeAccountManager : public CSmartObjectEx<ISmartObject>, public virtual IAccountManager
{
    Q_OBJECT
public:
    Ptr<IZylAccount> activeZylAccount() override { return active; }

    Ptr<IZylAccount> active;

signals:
    void zylAccountCreated(ZylAccountPtr a_account);
    void zylAccountRemoved(ZylAccountPtr a_account);
    void zylAccountActivated(ZylAccountPtr a_account);
    void zylAccountDeactivated(ZylAccountPtr a_account);
};

class CFakeCore : public CSmartObjectEx<ISmartObject>, public virtual IZylCore
{
public:
    Ptr<IZylApplication> application() override { return nullptr; }
    Ptr<IAccountManager> accountManager() override { return accounts; }
    Ptr<IMessagePool> messagePool() override { return nullptr; }
    Ptr<IPluginManager> pluginManager() override;
    Ptr<IImagePathResolver const> imagePathResolver() const override { return nullptr; }
    QString zylStoragePath() const override { return storage; }
    Ptr<IImageRepository> imageRepository() override { return nullptr; }
    void close(bool) override { }

    Ptr<IAccountManager> accounts;
    weak_link<IPluginManager> manager;
    QString storage;
};

// Registers nothing; pluginsIterator() walks the list the test sets.
class CFakePluginManager : public CSmartObjectEx<IZylCore>, public virtual IPluginManager, public CopyLogger
{
public:
    explicit CFakePluginManager(Ptr<IZylCore> const& a_core)
        : CSmartObjectEx<IZylCore>(a_core)
    {
    }

    Ptr<IZylCore> core() override { return check_cast<IZylCore>(parent()); }
    Ptr<IIterator<IPlugin>> pluginsIterator() override;
    QListIterator<Ptr<IPlugin>> externalPluginsIterator() override { return QListIterator<Ptr<IPlugin>>(registered); }
    bool addPlugin(Ptr<IPlugin> const&) override { return false; }
    bool preparePlugins() override { return false; }
    void loadPlugins() override { }
    void loadExternalPlugins() override { }
    bool registerPlugin(Ptr<IPlugin> const&) override { return false; }
    Ptr<IPlugin> _plugin(QString const&) const override { return nullptr; }
    Ptr<IPlugin> requiredPlugin(QString const&) const override { return nullptr; }
    bool unregisterPlugin(Ptr<IPlugin> const&) override { return false; }
    int protocolCount() override { return 0; }
    IProtocol* protocolByIndex(int) override { return nullptr; }
    IProtocol* protocolBySign(QString const&) override { return nullptr; }
    bool canClose() override { return true; }
    Ptr<IZylServerPlugin> zylServer() override { return server; }
    Ptr<IHistoryPlugin> history() override;
    Ptr<ISettingsPlugin> settings() override;
    Ptr<ISecretPlugin> secret() override;
    Ptr<IAccountsPlugin> accounts() override;
    Network normalizeNetwork(QString const&) const override { return Network(); }
    Protocol normalizeProtocol(QString const&) const override { return Protocol(); }
    QString normalizeAccountUin(QString const&, Protocol const&) const override { return QString(); }
    QString normalizeAccountUin(QString const&, IProtocol*) const override { return QString(); }
    QString normalizeAccountUin(QString const&, Network const&) const override { return QString(); }
    Protocol defaultProtocol(QString const&, Network const&) const override { return Protocol(); }
    Network networkForProtocol(Protocol const&) const override { return Network(); }

    QList<Ptr<IPlugin>> registered;
    Ptr<IZylServerPlugin> server;
};

// A credential store in memory; reachable or not as the test says.
class CMemoryKeyStore : public NSettings::ISecretKeyStore
{
public:
    std::optional<QByteArray> readKey() override
    {
        ++reads;
        return reachable && !key.isEmpty() ? std::optional<QByteArray>(key) : std::nullopt;
    }
    bool writeKey(QByteArray const& a_key) override
    {
        if (reachable)
            key = a_key;
        return reachable;
    }
    QString name() const override { return QStringLiteral("memory"); }

    bool reachable = true;
    QByteArray key;
    int reads = 0;
};
