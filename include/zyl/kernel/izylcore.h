#pragma once

#include <weftline/reference/ptr.h>
#include <weftline/smartobject/ismartobject.h>

#include <QString>

class IAccountManager;
class IImagePathResolver;
class IImageRepository;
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
    // The application object's pixmap cache.
    virtual Ptr<IImageRepository> imageRepository() = 0;
    // Disconnects the active Zyl account and closes the plug-ins; the
    // application's canDestroy() follows when all have closed.
    virtual void close(bool a_force) = 0;
};
