/*
 * Stores shared and account settings in two maps and records what the setters were asked to write.
 * Both setters follow one order: append to m_writes, call put, then emit signals if the map
 * changed. replaceStored uses put as well but bypasses the log and announces an empty key and
 * group. There is no fallback between the maps and no use of registered defaults, so a key that
 * was not set reads as an invalid QVariant.
 */
#include "recordingsettingsplugin.h"

CRecordingSettingsPlugin::CRecordingSettingsPlugin()
    : CPlugin(Ptr<IPluginManager>())
{
}

QVariant CRecordingSettingsPlugin::sharedSetting(QString const& a_key, QString const& a_group) const
{
    return m_shared.value({ a_group, a_key });
}

void CRecordingSettingsPlugin::setSharedSetting(QString const& a_key, QVariant const& a_value, QString const& a_group)
{
    // Comes before the early return, so tests also see redundant writes that change nothing and
    // emit nothing.
    m_writes.append({ true, a_key, a_group, a_value });
    if (!put(m_shared, a_key, a_value, a_group))
        return;
    emit settingChanged(a_key, a_group, a_value);
    emit updateSharedSetting(a_key, a_group);
    emit updateSetting(a_key, a_group);
}

void CRecordingSettingsPlugin::setSharedSettingToDefault(QString const& a_key, QString const& a_group)
{
    setSharedSetting(a_key, QVariant(), a_group);
}

void CRecordingSettingsPlugin::registerSharedSetting(QString const&, QVariant const&, QString const&) { }

QVariant CRecordingSettingsPlugin::setting(QString const& a_key, QString const& a_group) const
{
    return m_account.value({ a_group, a_key });
}

void CRecordingSettingsPlugin::setSetting(QString const& a_key, QVariant const& a_value, QString const& a_group)
{
    m_writes.append({ false, a_key, a_group, a_value });
    if (!put(m_account, a_key, a_value, a_group))
        return;
    emit settingChanged(a_key, a_group, a_value);
    emit updateSetting(a_key, a_group);
}

void CRecordingSettingsPlugin::setSettingToDefault(QString const& a_key, QString const& a_group)
{
    // A null value makes put remove the entry; the reset is still logged and announced like any
    // other write.
    setSetting(a_key, QVariant(), a_group);
}

void CRecordingSettingsPlugin::registerSetting(QString const&, QVariant const&, QString const&) { }

void CRecordingSettingsPlugin::setAllSettingsToDefault() { }

bool CRecordingSettingsPlugin::checkUpdates()
{
    return true;
}

QNetworkProxy CRecordingSettingsPlugin::proxyInfo()
{
    return QNetworkProxy();
}

QString CRecordingSettingsPlugin::currentLocal() const
{
    return QString();
}

void CRecordingSettingsPlugin::setCurrentLocal(QString const&) { }

QList<Localization> CRecordingSettingsPlugin::availableLocalization() const
{
    return {};
}

void CRecordingSettingsPlugin::replaceStored(
    QString const& a_key, QVariant const& a_value, QString const& a_group, bool a_shared)
{
    // Sends the update even if put finds the value unchanged, because it stands for a reload of
    // the whole store.
    put(a_shared ? m_shared : m_account, a_key, a_value, a_group);
    emit updateSetting(QString(), QString());
}

bool CRecordingSettingsPlugin::put(
    Store& a_store, QString const& a_key, QVariant const& a_value, QString const& a_group)
{
    QPair<QString, QString> const where(a_group, a_key);
    // Without this check a repeated write would emit signals again, and bound widgets would be
    // told of a change that did not happen.
    if (a_store.value(where) == a_value)
        return false;
    if (a_value.isNull())
        a_store.remove(where);
    else
        a_store.insert(where, a_value);
    return true;
}
