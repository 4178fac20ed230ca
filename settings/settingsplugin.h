#pragma once

#include "filesettingcontroller.h"
#include "zylaccountsettings.h"
#include <weftline/plugin/cplugin.h>
#include <zyl/kernel/izylaccount.h>
#include <zyl/settings/isettingsplugin.h>
#include <zyl/settings/secretcipher.h>
#include <zyl/settings/settingspluginfactory.h>
#include <zyl/settings/settingsstore.h>

#include <QHash>

#include <functional>
#include <memory>

class IZylServerPlugin;

namespace NSettings {

extern QString const localSettingFileName;

// Every configurable value: one program-wide store saved to
// "local_setting.xml", one store per Zyl account, and a table of registered
// defaults for each layer.
class CSettingsPlugin : public CPlugin, public virtual ISettingsPlugin
{
    Q_OBJECT
public:
    // Where the plug-in finds what it needs beyond the plug-in manager; the
    // factory fills it from the kernel core, tests from their fixtures.
    struct Environment
    {
        QString sharedFilePath;
        // Empty: the kernel's path resolver decides.
        std::function<QStringList()> translationFolders;
        std::shared_ptr<CSecretCipher> cipher;
        // Where Qt's own translations lie; empty: none are loaded.
        QString qtTranslationsFolder;
    };

    CSettingsPlugin(Ptr<IPluginManager> const& a_manager, Environment a_environment);
    ~CSettingsPlugin() override;

    bool init() override;
    void setupInterconnections() override;
    void start() override;
    bool finish() override;
    CPropertiesContainer const& pluginInfo() const override;
    sequence::deferred_result<void> close() override;

    QVariant sharedSetting(QString const& a_key, QString const& a_group) const override;
    void setSharedSetting(QString const& a_key, QVariant const& a_value, QString const& a_group) override;
    void setSharedSettingToDefault(QString const& a_key, QString const& a_group) override;
    void registerSharedSetting(QString const& a_key, QVariant const& a_value, QString const& a_group) override;
    QVariant setting(QString const& a_key, QString const& a_group) const override;
    void setSetting(QString const& a_key, QVariant const& a_value, QString const& a_group) override;
    void setSettingToDefault(QString const& a_key, QString const& a_group) override;
    void registerSetting(QString const& a_key, QVariant const& a_value, QString const& a_group) override;
    void setAllSettingsToDefault() override;
    bool checkUpdates() override;
    QNetworkProxy proxyInfo() override;
    QString currentLocal() const override;
    void setCurrentLocal(QString const& a_name) override;
    QList<Localization> availableLocalization() const override;

    ZylAccountSettingsPtr zylAccountSettings(Ptr<IZylAccount> const& a_account) const;
    ZylAccountSettingsPtr activeZylAccountSettings() const;
    Ptr<IZylServerPlugin> zylServer();
    FileSettingControllerPtr sharedFileController() const { return m_sharedFileController; }

signals:
    void settingChanged(QString a_name, QString a_group, QVariant a_value);
    void updateSetting(QString a_name, QString a_group);
    void updateSharedSetting(QString a_name, QString a_group);

public slots:
    void addZylAccountSettings(ZylAccountPtr a_account);
    void removeZylAccountSettings(ZylAccountPtr a_account);
    void startZylAccountService(ZylAccountPtr a_account);
    void sendZylAccountSettingsChanged();
    void sendSharedSettinsChanged();
    void resetActiveSettings();
    void onZylAccountActivated(ZylAccountPtr a_account);

private:
    static bool isProtectedSecret(QString const& a_key, QString const& a_group);
    void protectPlainSecrets();
    void initLocalization();
    QStringList translationFolders() const;
    // What per-account reads see: the active Zyl account's settings, or,
    // while none is active, those of the one signing on.
    ZylAccountSettingsPtr readZylAccountSettings() const;

    CSettingsStore m_sharedDefaults;
    SettingsStorePtr m_sharedStore;
    FileSettingControllerPtr m_sharedFileController;
    CSettingsStore m_defaults;
    QHash<Ptr<IZylAccount>, ZylAccountSettingsPtr> m_zylAccountSettings;
    mutable ZylAccountSettingsPtr m_activeSettings;
    // The Zyl account created last and not yet activated: its sign-on
    // already runs the filters that read its settings.
    ZylAccountSettingsPtr m_signingOnSettings;
    Localization m_currentLocalization;
    Environment m_environment;
};

} // namespace NSettings
