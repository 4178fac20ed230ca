#pragma once

#include "null_settings.h"
#include <weftline/plugin/cplugin.h>

#include <QHash>
#include <QPair>

// A settings plug-in that keeps everything in memory, shared and per-account
// values alike, and announces changes as the real one does. It is the
// process's settings plug-in while it lives.
class CMemorySettingsPlugin : public CPlugin, public CNullSettingsPlugin
{
    Q_OBJECT
public:
    explicit CMemorySettingsPlugin(Ptr<IPluginManager> const& a_manager);
    ~CMemorySettingsPlugin() override;

    QVariant sharedSetting(QString const& a_key, QString const& a_group) const override;
    void setSharedSetting(QString const& a_key, QVariant const& a_value, QString const& a_group) override;
    void registerSharedSetting(QString const& a_key, QVariant const& a_value, QString const& a_group) override;
    void setSharedSettingToDefault(QString const& a_key, QString const& a_group) override;
    QVariant setting(QString const& a_key, QString const& a_group) const override;
    void setSetting(QString const& a_key, QVariant const& a_value, QString const& a_group) override;
    void registerSetting(QString const& a_key, QVariant const& a_value, QString const& a_group) override;

signals:
    // Emitted as the settings plug-in does: settingChanged and updateSetting
    // for every change, updateSharedSetting also for a shared one.
    void settingChanged(QString a_key, QString a_group, QVariant a_value);
    void updateSetting(QString const& a_key, QString const& a_group);
    void updateSharedSetting(QString const& a_key, QString const& a_group);

private:
    using Key = QPair<QString, QString>;

    QHash<Key, QVariant> m_shared;
    QHash<Key, QVariant> m_sharedDefaults;
    QHash<Key, QVariant> m_values;
    QHash<Key, QVariant> m_defaults;
};
