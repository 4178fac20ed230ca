#pragma once

#include "include/weftline/reference/ptr.h"
#include "include/weftline/smartobject/ismartobject.h"

#include <QString>

class IAccountManager;
class IImagePathResolver;
class IMessagePool;
class IPluginManager;
class IZylApplication;

// The kernel core; its parent is the application object.
class IZylCore : public virtual ISmartObject
{
public:
    // A missing parent, or one that is not the application, fails the check
    // cast.
    virtual Ptr<IZylApplication> application() = 0;
    // The services below are made by the core's init and null before it.
    virtual Ptr<IAccountManager> accountManager() = 0;
    virtual Ptr<IMessagePool> messagePool() = 0;
    virtual Ptr<IPluginManager> pluginManager() = 0;
    virtual Ptr<IImagePathResolver const> imagePathResolver() const = 0;
    // The per-user folder, ending with a separator; made when missing.
    virtual QString zylStoragePath() const = 0;
};
