#pragma once

#include <weftline/plugin/cplugin.h>

// A built-in plug-in that stands in, under its real name, for a subsystem
// the program does not have yet: it initialises and closes and does nothing
// else.
template <class I> class TPlaceholderPlugin : public CPlugin, public virtual I
{
public:
    TPlaceholderPlugin(Ptr<IPluginManager> const& a_manager, QString const& a_name)
        : CPlugin(a_manager)
    {
        setPropertyValue(QStringLiteral("name"), a_name, QString::fromLatin1(pluginInfoProperties));
    }
};
