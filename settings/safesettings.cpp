/*
 * Keeps the one global slot through which quickSettings() reaches the live settings plug-in, which
 * enters itself on construction and leaves on destruction.
 */
#include <zyl/settings/isettingsplugin.h>

namespace NSettings {

CSafeSettingImpl g_safeSettings;

void CSafeSettingImpl::setSettingPlugin(ISettingsPlugin* a_plugin)
{
    m_plugin = a_plugin;
}

void CSafeSettingImpl::resetSettingPlugin(ISettingsPlugin* a_plugin)
{
    // A plug-in destroyed late must not clear the slot its successor has already taken.
    if (m_plugin == a_plugin)
        m_plugin = nullptr;
}

} // namespace NSettings

NSettings::CSafeSettingImpl* quickSettings()
{
    return &NSettings::g_safeSettings;
}
