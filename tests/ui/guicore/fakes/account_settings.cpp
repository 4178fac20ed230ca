/*
 * Puts a real settings plug-in into the GUI world and plays an account login through the account
 * manager's signals. The plug-in is set up and installed in the application before the first
 * login, and the destructor undoes both.
 */
#include "account_settings.h"

#include <zyl/settings/secretcipher.h>

#include <QDir>

CAccountSettings::CAccountSettings(CGuiWorld& a_world)
    : m_world(a_world)
{
    // Paths are formed by appending names, hence the slash at the end.
    m_world.core->storage = folder.path() + QLatin1Char('/');
    NSettings::CSettingsPlugin::Environment environment;
    environment.sharedFilePath = m_world.core->storage + NSettings::localSettingFileName;
    environment.translationFolders = [] { return QStringList(); };
    // Geometry holds no secrets.
    environment.cipher
        = std::make_shared<NSettings::CSecretCipher>(std::vector<std::unique_ptr<NSettings::ISecretKeyStore>>());
    plugin = _new_ptr(new NSettings::CSettingsPlugin(m_world.manager, std::move(environment)));
    plugin->init();
    plugin->setupInterconnections();
    m_world.application->settingsPlugin = plugin;
    account = login(QStringLiteral("me"));
}

CAccountSettings::~CAccountSettings()
{
    // The world outlives this object, so it gets its own settings back and keeps no active
    // account.
    m_world.accounts->active = nullptr;
    m_world.application->settingsPlugin = m_world.settings;
}

Ptr<CFakeZylAccount> CAccountSettings::login(QString const& a_name)
{
    // At a second login the old account leaves first, and it is no longer the active one when the
    // signal goes out.
    if (account) {
        m_world.accounts->active = nullptr;
        emit m_world.accounts->zylAccountDeactivated(account);
    }
    QString const storage = m_world.core->storage + a_name + QLatin1Char('/');
    QDir().mkpath(storage);
    account = _new_ptr(new CFakeZylAccount(storage, QStringLiteral("zyl://") + a_name));
    emit m_world.accounts->zylAccountCreated(account);
    // Set between the two signals, so receivers of the activation already find the account active.
    m_world.accounts->active = account;
    emit m_world.accounts->zylAccountActivated(account);
    return account;
}
