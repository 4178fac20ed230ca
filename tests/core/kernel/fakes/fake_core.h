#pragma once

#include "support/fakes/null_kernel.h"
#include <weftline/reference/weak.h>
#include <weftline/smartobject/smartobject.h>
#include <zyl/application/iimagepathresolver.h>
#include <zyl/application/iimagerepository.h>
#include <zyl/application/izylapplication.h>
#include <zyl/kernel/iaccountmanager.h>
#include <zyl/kernel/imessagepool.h>
#include <zyl/kernel/izylcore.h>
#include <zyl/plugin/ipluginmanager.h>

#include <functional>

// The kernel core as the plug-in manager sees it: a path resolver set by
// the test and a hook for the plug-ins the core adds itself.
class CFakeCore : public CNullZylCore
{
public:
    Ptr<IImagePathResolver const> imagePathResolver() const override { return resolver; }
    Ptr<IPluginManager> pluginManager() override { return *manager; }
    void loadStaticPlugins() override
    {
        if (onLoadStaticPlugins)
            onLoadStaticPlugins();
    }

    Ptr<IImagePathResolver> resolver;
    // Weak: the manager's parent link points back at the core.
    weak_link<IPluginManager> manager;
    std::function<void()> onLoadStaticPlugins;
};
