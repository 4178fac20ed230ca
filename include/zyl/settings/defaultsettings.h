#pragma once

#include <weftline/reference/ptr.h>

#include <QNetworkProxy>

class ISettingsPlugin;

namespace NSettings {

// Registers the defaults the settings plug-in owns (shared and per account).
void registerDefaultSettings(Ptr<ISettingsPlugin> const& a_plugin);

// The proxy the shared group "connection" describes.
QNetworkProxy getProxySettings(Ptr<ISettingsPlugin> const& a_plugin);

} // namespace NSettings
