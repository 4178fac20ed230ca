/*
 * Gives widget tests a settings object that they can seed, inspect and change from outside. Writes
 * through the setters end up in m_writes and, when they alter a value, trigger the signals that
 * widgets listen to. The class does not empty that log itself, so a test clears it after seeding
 * when it wants to count later writes only.
 */
#pragma once

#include <weftline/plugin/cplugin.h>
#include <zyl/settings/isettingsplugin.h>

#include <QMap>
#include <QPair>

// Two plain stores with the plug-in's change signals; records every write
// that reached it.
class CRecordingSettingsPlugin : public CPlugin, public virtual ISettingsPlugin
{
    Q_OBJECT

public:
    // One setter call with its arguments as given. An invalid value marks a reset to default.
    struct Write
    {
        // True for a write to the shared store, false for one to the account store.
        bool shared;
        QString key;
        QString group;
        QVariant value;
    };

    CRecordingSettingsPlugin();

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

    // Changes a value behind the widgets' back, as a file load does, and
    // announces the whole store.
    void replaceStored(QString const& a_key, QVariant const& a_value, QString const& a_group, bool a_shared = false);

    // In call order, and public so that tests can read and clear it. replaceStored adds nothing
    // here.
    QList<Write> m_writes;

signals:
    void settingChanged(QString const& a_key, QString const& a_group, QVariant const& a_value);
    void updateSetting(QString const& a_key, QString const& a_group);
    void updateSharedSetting(QString const& a_key, QString const& a_group);

private:
    using Store = QMap<QPair<QString, QString>, QVariant>;

    // Returns true only if the stored value changed, which the setters use to decide whether to
    // emit. A null value removes the entry.
    bool put(Store& a_store, QString const& a_key, QVariant const& a_value, QString const& a_group);

    // Entries are looked up by group first and key second; every access has to build the pair in
    // that order.
    Store m_shared;
    Store m_account;
};
