#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>

// One connection setting of an account; a local one stays out of
// settings(true).
struct Setting
{
    QVariant value;
    bool local = false;
};

// An account's connection settings by key.
using AccountSettings = QMap<QString, Setting>;

// An account's connection settings as a protocol connection reads them.
class IAccountSettings
{
public:
    virtual ~IAccountSettings() = default;

    // The keys in ascending order; with a_nonLocalOnly only those not local.
    virtual QList<QString> settings(bool a_nonLocalOnly) const = 0;
    virtual AccountSettings settingsHash() const = 0;
    // Null when the key is absent.
    virtual QVariant setting(QString const& a_key) const = 0;
    virtual void setSetting(QString const& a_key, QVariant const& a_value, bool a_local) = 0;
    // Replaces the whole store; nothing is announced.
    virtual void setSettingsHash(AccountSettings const& a_settings) = 0;
};
