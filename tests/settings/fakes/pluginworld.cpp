/*
 * Wires the fakes around a settings plug-in. The constructor links core, accounts, server and
 * manager before it makes the plug-in, and login() then acts out an account's arrival through the
 * account manager's signals.
 */
#include "pluginworld.h"

#include <QDir>
#include <QFile>

CPluginWorld::CPluginWorld(QStringList const& a_translationFolders)
    : core(_new_ptr(new CFakeZylCore()))
    , accounts(_new_ptr(new CFakeAccountManager()))
    , server(_new_ptr(new CFakeZylServer()))
{
    core->accounts = accounts;
    core->storage = folder.path() + QLatin1Char('/');
    manager = _new_ptr(new CFakePluginManager(core));
    manager->server = server;
    core->manager = Ptr<IPluginManager>(manager);

    auto store = std::make_unique<CMemoryKeyStore>();
    // Taken before the move below empties the unique_ptr.
    keyStore = store.get();
    std::vector<std::unique_ptr<NSettings::ISecretKeyStore>> stores;
    stores.push_back(std::move(store));
    NSettings::CSettingsPlugin::Environment environment;
    environment.sharedFilePath = core->storage + NSettings::localSettingFileName;
    environment.translationFolders = [a_translationFolders] { return a_translationFolders; };
    environment.cipher = std::make_shared<NSettings::CSecretCipher>(std::move(stores));
    plugin = _new_ptr(new NSettings::CSettingsPlugin(manager, std::move(environment)));
}

CPluginWorld::~CPluginWorld() = default;

Ptr<CFakeZylAccount> CPluginWorld::login(QString const& a_id)
{
    QString const storage = core->storage + a_id.section('/', -1) + '/';
    QDir().mkpath(storage);
    Ptr<CFakeZylAccount> account = _new_ptr(new CFakeZylAccount(storage, a_id));
    emit accounts->zylAccountCreated(account);
    // Set between the two signals, so a slot on the second already finds the account active.
    accounts->active = account;
    emit accounts->zylAccountActivated(account);
    return account;
}

QByteArray CPluginWorld::sharedFile() const
{
    QFile file(core->storage + NSettings::localSettingFileName);
    // A missing file and an empty one look the same to the caller.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
