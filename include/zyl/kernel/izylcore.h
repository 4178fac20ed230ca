#pragma once

#include <weftline/reference/ptr.h>
#include <weftline/smartobject/ismartobject.h>

#include <QMetaType>
#include <QString>

class IAccountManager;
class IImagePathResolver;
class IImageRepository;
class IMessagePool;
class IPluginManager;
class IZylApplication;

// The kernel core; its parent is the application object. The slot order is
// the one the plug-ins were built against.
class IZylCore : public virtual ISmartObject
{
public:
    // The services below are made by the core's init and null before it.
    virtual Ptr<IAccountManager> accountManager() = 0;
    virtual Ptr<IPluginManager> pluginManager() = 0;
    virtual Ptr<IMessagePool> messagePool() = 0;
    // The application object's pixmap cache; null when the application is
    // gone.
    virtual Ptr<IImageRepository> imageRepository() = 0;
    virtual void closeQuery(bool a_force) = 0;
    // Disconnects the active Zyl account and closes the plug-ins; the
    // application's canDestroy() follows when all have closed.
    virtual void close(bool a_force) = 0;
    // The per-user folder, ending with a separator; made when missing.
    virtual QString zylStoragePath() const = 0;
    // A missing parent, or one that is not the application, fails the check
    // cast.
    virtual Ptr<IZylApplication> application() = 0;
    virtual Ptr<IImagePathResolver const> imagePathResolver() const = 0;
    // Makes, initialises and registers the plug-ins the core brings itself;
    // called once by the plug-in manager.
    virtual void loadStaticPlugins() = 0;
};

// The name the core stands under in Qt signal and slot signatures.
using ZylCorePtr = Ptr<IZylCore>;
Q_DECLARE_METATYPE(ZylCorePtr)
