/*
 * Keeps settings in two separate pairs of hashes, shared and per-account, each pair holding stored
 * values and registered defaults. A read takes the stored value first and the default next. A
 * write goes through one helper that tells whether the readable value changed, and that answer
 * decides whether signals are emitted.
 */
#include "memory_settings.h"

namespace {

QVariant valueOf(QHash<QPair<QString, QString>, QVariant> const& a_values,
    QHash<QPair<QString, QString>, QVariant> const& a_defaults, QPair<QString, QString> const& a_key)
{
    auto const stored = a_values.constFind(a_key);
    // A key with neither a stored value nor a default reads as an invalid QVariant.
    return stored != a_values.constEnd() ? *stored : a_defaults.value(a_key);
}

// True when what the key reads changed.
bool store(QHash<QPair<QString, QString>, QVariant>& a_values,
    QHash<QPair<QString, QString>, QVariant> const& a_defaults, QPair<QString, QString> const& a_key,
    QVariant const& a_value)
{
    QVariant const before = valueOf(a_values, a_defaults, a_key);
    // Stored even when it equals the default. With default 5 and nothing stored, writing 5 reports
    // no change, yet a later default of 7 still reads as 5.
    a_values.insert(a_key, a_value);
    return before != a_value;
}

} // namespace

CMemorySettingsPlugin::CMemorySettingsPlugin(Ptr<IPluginManager> const& a_manager)
    : CPlugin(a_manager)
{
    // Registers this object process-wide, so a second plug-in built while this one lives would
    // register over it.
    NSettings::g_safeSettings.setSettingPlugin(this);
}

CMemorySettingsPlugin::~CMemorySettingsPlugin()
{
    NSettings::g_safeSettings.resetSettingPlugin(this);
}

QVariant CMemorySettingsPlugin::sharedSetting(QString const& a_key, QString const& a_group) const
{
    // The group comes first in the key, the reverse of the parameter order; lookups and inserts
    // must agree on this.
    return valueOf(m_shared, m_sharedDefaults, { a_group, a_key });
}

void CMemorySettingsPlugin::setSharedSetting(QString const& a_key, QVariant const& a_value, QString const& a_group)
{
    if (!store(m_shared, m_sharedDefaults, { a_group, a_key }, a_value))
        return;
    // The value is already stored here, so a slot that reads the setting back sees the new one.
    emit settingChanged(a_key, a_group, a_value);
    emit updateSharedSetting(a_key, a_group);
    emit updateSetting(a_key, a_group);
}

void CMemorySettingsPlugin::registerSharedSetting(QString const& a_key, QVariant const& a_value, QString const& a_group)
{
    // Silent, unlike registerSetting: a new shared default emits nothing even if it changes what
    // the key reads.
    m_sharedDefaults.insert({ a_group, a_key }, a_value);
}

void CMemorySettingsPlugin::setSharedSettingToDefault(QString const& a_key, QString const& a_group)
{
    // Writes a copy of the default as a stored value instead of removing the key, so default
    // changes made afterwards do not show through.
    setSharedSetting(a_key, m_sharedDefaults.value({ a_group, a_key }), a_group);
}

QVariant CMemorySettingsPlugin::setting(QString const& a_key, QString const& a_group) const
{
    return valueOf(m_values, m_defaults, { a_group, a_key });
}

void CMemorySettingsPlugin::setSetting(QString const& a_key, QVariant const& a_value, QString const& a_group)
{
    if (!store(m_values, m_defaults, { a_group, a_key }, a_value))
        return;
    emit settingChanged(a_key, a_group, a_value);
    emit updateSetting(a_key, a_group);
}

void CMemorySettingsPlugin::registerSetting(QString const& a_key, QVariant const& a_value, QString const& a_group)
{
    // Compares what the key reads before and after, so a new default hidden behind a stored value
    // emits nothing. With no stored value, going from default 1 to 2 emits updateSetting.
    QVariant const before = setting(a_key, a_group);
    m_defaults.insert({ a_group, a_key }, a_value);
    if (before != setting(a_key, a_group))
        emit updateSetting(a_key, a_group);
}
