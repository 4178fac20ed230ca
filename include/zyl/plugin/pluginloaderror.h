#pragma once

#include <QString>

// Something the plug-in manager could not load or initialise: the library's
// path (or the plug-in's name, for a registered plug-in) and the reason.
struct PluginLoadError
{
    QString source;
    QString text;

    bool operator==(PluginLoadError const& a_other) const { return source == a_other.source && text == a_other.text; }
};
