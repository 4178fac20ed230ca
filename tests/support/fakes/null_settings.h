/*
 * Answers the settings interface as if nothing were ever stored: reads give empty values, while
 * writes, registrations and resets are dropped. A test that needs a value to come back must
 * override the reader along with the writer.
 */
#pragma once

#include <zyl/settings/isettingsplugin.h>

// The settings side of a plug-in that stores nothing; a fake settings
// plug-in takes its plug-in side from its own base.
class CNullSettingsPlugin : public virtual ISettingsPlugin
{
public:
    // An invalid QVariant, even for a key registered with a default: toInt() on it gives 0 and
    // toBool() gives false.
    QVariant sharedSetting(QString const&, QString const&) const override { return QVariant(); }
    void setSharedSetting(QString const&, QVariant const&, QString const&) override { }
    void setSharedSettingToDefault(QString const&, QString const&) override { }
    void registerSharedSetting(QString const&, QVariant const&, QString const&) override { }
    QVariant setting(QString const&, QString const&) const override { return QVariant(); }
    void setSetting(QString const&, QVariant const&, QString const&) override { }
    void setSettingToDefault(QString const&, QString const&) override { }
    void registerSetting(QString const&, QVariant const&, QString const&) override { }
    void setAllSettingsToDefault() override { }
    bool checkUpdates() override { return false; }
    // A default-constructed proxy has the type DefaultProxy, which is not the same as NoProxy.
    QNetworkProxy proxyInfo() override { return QNetworkProxy(); }
    QString currentLocal() const override { return QString(); }
    void setCurrentLocal(QString const&) override { }
    QList<Localization> availableLocalization() const override { return {}; }
};
