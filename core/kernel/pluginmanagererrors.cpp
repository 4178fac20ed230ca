/*
 * Builds the plug-in manager's errors; the not-found one is thrown with the plug-in's name as a
 * property, its text staying the same.
 */
#include <zyl/plugin/pluginmanagererrors.h>

PluginManagerError::PluginManagerError(QString const& a_text)
    : BaseLogicError("error in plugin manager", a_text)
{
}

PluginNotFoundError::PluginNotFoundError()
    : PluginManagerError(QStringLiteral("plugin not found"))
{
}

void throwPluginNotFound(QString const& a_name)
{
    auto* error = new PluginNotFoundError;
    error->setProperty(QStringLiteral("name"), a_name);
    throw_exception(error);
}
