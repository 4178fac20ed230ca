#pragma once

#include <weftline/reference/ptr.h>
#include <zyl/plugin/iplugin.h>

#include <QList>

class IZylCore;

// What a plug-in library exports: it makes the library's plug-ins, each
// with the core's plug-in manager as parent.
class IPluginFactory
{
public:
    virtual ~IPluginFactory() = default;
    virtual QList<Ptr<IPlugin>> create(Ptr<IZylCore> const& a_core) = 0;
};
