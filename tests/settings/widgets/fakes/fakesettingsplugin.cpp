/*
 * Keeps settings in memory in two separate maps, one shared and one for the account, and logs the
 * calls to their setters. A setter logs first, lets put update the map, and sends signals only if
 * put reports a change. Resetting to default takes the same path with a null value, which removes
 * the entry. Registered defaults are ignored, so an unset key reads as an invalid QVariant.
 */
#include "fakesettingsplugin.h"

CFakeSettingsPlugin::CFakeSettingsPlugin()
    : CPlugin(Ptr<IPluginManager>())
{
}

QVariant CFakeSettingsPlugin::sharedSetting(QString const& a_key, QString const& a_group) const
{
    return m_shared.value({ a_group, a_key });
}

void CFakeSettingsPlugin::setSharedSetting(QString const& a_key, QVariant const& a_value, QString const& a_group)
{
    // Logged before put is asked, so a write that repeats the stored value is still recorded.
    m_writes.append({ true, a_key, a_group, a_value });
    if (!put(m_shared, a_key, a_value, a_group))
        return;
    emit settingChanged(a_key, a_group, a_value);
    emit updateSharedSetting(a_key, a_group);
    // A shared change goes out on both update signals, so a listener on updateSetting alone hears
    // about both maps.
    emit updateSetting(a_key, a_group);
}

void CFakeSettingsPlugin::setSharedSettingToDefault(QString const& a_key, QString const& a_group)
{
    setSharedSetting(a_key, QVariant(), a_group);
}

void CFakeSettingsPlugin::registerSharedSetting(QString const&, QVariant const&, QString const&) { }

QVariant CFakeSettingsPlugin::setting(QString const& a_key, QString const& a_group) const
{
    return m_account.value({ a_group, a_key });
}

void CFakeSettingsPlugin::setSetting(QString const& a_key, QVariant const& a_value, QString const& a_group)
{
    m_writes.append({ false, a_key, a_group, a_value });
    if (!put(m_account, a_key, a_value, a_group))
        return;
    emit settingChanged(a_key, a_group, a_value);
    emit updateSetting(a_key, a_group);
}

void CFakeSettingsPlugin::setSettingToDefault(QString const& a_key, QString const& a_group)
{
    setSetting(a_key, QVariant(), a_group);
}

void CFakeSettingsPlugin::registerSetting(QString const&, QVariant const&, QString const&) { }

void CFakeSettingsPlugin::setAllSettingsToDefault() { }

bool CFakeSettingsPlugin::checkUpdates()
{
    return true;
}

QNetworkProxy CFakeSettingsPlugin::proxyInfo()
{
    return QNetworkProxy();
}

QString CFakeSettingsPlugin::currentLocal() const
{
    return QString();
}

void CFakeSettingsPlugin::setCurrentLocal(QString const&) { }

QList<Localization> CFakeSettingsPlugin::availableLocalization() const
{
    return {};
}

void CFakeSettingsPlugin::replaceStored(
    QString const& a_key, QVariant const& a_value, QString const& a_group, bool a_shared)
{
    // The result of put is ignored: the announcement below goes out even when the value is the
    // same, and nothing is added to m_writes.
    put(a_shared ? m_shared : m_account, a_key, a_value, a_group);
    emit updateSetting(QString(), QString());
}

bool CFakeSettingsPlugin::put(Store& a_store, QString const& a_key, QVariant const& a_value, QString const& a_group)
{
    QPair<QString, QString> const where(a_group, a_key);
    // A missing key yields an invalid QVariant, so resetting an unset key counts as no change.
    if (a_store.value(where) == a_value)
        return false;
    if (a_value.isNull())
        a_store.remove(where);
    else
        a_store.insert(where, a_value);
    return true;
}
