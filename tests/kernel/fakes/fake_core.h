#pragma once

#include "core/kernel/builtinplugins.h"
#include "include/weftline/reference/weak.h"
#include "include/weftline/smartobject/smartobject.h"
#include "include/zyl/iaccountmanager.h"
#include "include/zyl/iimagepathresolver.h"
#include "include/zyl/iimagerepository.h"
#include "include/zyl/imessagepool.h"
#include "include/zyl/ipluginmanager.h"
#include "include/zyl/izylapplication.h"
#include "include/zyl/izylcore.h"

#include <functional>

// The kernel core as the plug-in manager sees it: a path resolver set by
// the test and a hook for the plug-ins the core adds itself.
class CFakeCore : public CSmartObjectEx<ISmartObject>, public virtual IZylCore, public NKernel::IStaticPluginLoader
{
public:
    Ptr<IZylApplication> application() override { return Ptr<IZylApplication>(); }
    Ptr<IAccountManager> accountManager() override { return Ptr<IAccountManager>(); }
    Ptr<IMessagePool> messagePool() override { return Ptr<IMessagePool>(); }
    Ptr<IImagePathResolver const> imagePathResolver() const override { return resolver; }
    Ptr<IPluginManager> pluginManager() override { return *manager; }
    QString zylStoragePath() const override { return QString(); }
    Ptr<IImageRepository> imageRepository() override { return nullptr; }
    void close(bool) override { }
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
