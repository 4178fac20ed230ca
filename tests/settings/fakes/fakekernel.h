#pragma once

#include "secretkeystore.h"
#include "support/fakes/null_services.h"
#include <weftline/logger/object_with_logger.h>
#include <weftline/smartobject/smartobject.h>
#include <zyl/application/iimagepathresolver.h>
#include <zyl/application/iimagerepository.h>
#include <zyl/application/izylapplication.h>
#include <zyl/kernel/iaccountmanager.h>
#include <zyl/kernel/imessagepool.h>
#include <zyl/kernel/izylaccount.h>
#include <zyl/kernel/izylcore.h>
#include <zyl/plugin/ipluginmanager.h>
#include <zyl/plugins/iaccountsplugin.h>
#include <zyl/plugins/ihistoryplugin.h>
#include <zyl/plugins/isecretplugin.h>
#include <zyl/plugins/izylserverplugin.h>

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
class CFakePluginManager : public CNullPluginManager
{
public:
    using CNullPluginManager::CNullPluginManager;

    Ptr<IIterator<IPlugin>> pluginsIterator() override;
    QListIterator<Ptr<IPlugin>> externalPluginsIterator() override { return QListIterator<Ptr<IPlugin>>(registered); }
    Ptr<IZylServerPlugin> zylServer() override { return server; }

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
