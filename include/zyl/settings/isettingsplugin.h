#pragma once

#include <zyl/plugin/iplugin.h>
#include <zyl/settings/localization.h>

#include <QList>
#include <QNetworkProxy>
#include <QString>
#include <QVariant>

// Program-wide ("shared") and per-account settings by key and group. A null
// value stands for "no value": writing it removes the stored one, and reads
// fall back to the registered default. The Qt object emits
// settingChanged(key, group, value), updateSetting(key, group) and
// updateSharedSetting(key, group); an empty key and group mean "anything".
class ISettingsPlugin : public virtual IPlugin
{
public:
    virtual QVariant sharedSetting(QString const& a_key, QString const& a_group) const = 0;
    virtual void setSharedSetting(QString const& a_key, QVariant const& a_value, QString const& a_group) = 0;
    virtual void setSharedSettingToDefault(QString const& a_key, QString const& a_group) = 0;
    virtual void registerSharedSetting(QString const& a_key, QVariant const& a_value, QString const& a_group) = 0;

    // The active Zyl account's value; without an active account only the
    // defaults, and writes are dropped.
    virtual QVariant setting(QString const& a_key, QString const& a_group) const = 0;
    virtual void setSetting(QString const& a_key, QVariant const& a_value, QString const& a_group) = 0;
    virtual void setSettingToDefault(QString const& a_key, QString const& a_group) = 0;
    virtual void registerSetting(QString const& a_key, QVariant const& a_value, QString const& a_group) = 0;

    virtual void setAllSettingsToDefault() = 0;
    virtual bool checkUpdates() = 0;
    // The application-wide proxy the connection settings describe.
    virtual QNetworkProxy proxyInfo() = 0;

    // The translation installed at start; a new choice takes effect at the
    // next start.
    virtual QString currentLocal() const = 0;
    virtual void setCurrentLocal(QString const& a_name) = 0;
    virtual QList<Localization> availableLocalization() const = 0;
};

namespace NSettings {

// The settings for code that holds no plug-in reference; plugin() is null
// while no settings plug-in exists.
class CSafeSettingImpl
{
public:
    ISettingsPlugin* plugin() const { return m_plugin; }
    void setSettingPlugin(ISettingsPlugin* a_plugin);
    // Only when it still holds a_plugin.
    void resetSettingPlugin(ISettingsPlugin* a_plugin);

private:
    ISettingsPlugin* m_plugin = nullptr;
};

extern CSafeSettingImpl g_safeSettings;

} // namespace NSettings

NSettings::CSafeSettingImpl* quickSettings();
