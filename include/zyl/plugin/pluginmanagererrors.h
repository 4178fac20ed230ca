#pragma once

#include <weftline/sequence/logic_error.h>

#include <QString>

// An error of the plug-in manager; the text says what went wrong.
class PluginManagerError : public BaseLogicError
{
public:
    explicit PluginManagerError(QString const& a_text);
};

// No plug-in is registered under the name in the property "name".
class PluginNotFoundError : public PluginManagerError
{
public:
    PluginNotFoundError();
};

// Throws a PluginNotFoundError naming the plug-in looked up.
[[noreturn]] void throwPluginNotFound(QString const& a_name);
