#pragma once

#include <weftline/reference/ptr.h>
#include <weftline/smartobject/ismartobject.h>
#include <weftline/smartobject/propertiescontainer.h>

#include <QDateTime>

class IGuiCore;
class IImagePathResolver;
class IImageRepository;
class ISettingsPlugin;
class IZylCore;
class QAction;
class QApplication;

// The application object as the kernel, the GUI and the plug-ins see it.
class IZylApplication : public virtual ISmartObject
{
public:
    // Null before the start and after canDestroy().
    virtual Ptr<IZylCore> zylCore() const = 0;
    virtual Ptr<IGuiCore> guiCore() const = 0;
    // Begins the orderly shut-down; only the first call has an effect.
    virtual void quit() = 0;
    // Every plug-in has closed: release the cores and end the event loop.
    virtual void canDestroy() = 0;
    virtual int exec() = 0;
    virtual Ptr<IImageRepository> imageRepository() = 0;
    virtual QDateTime startTime() const = 0;
    // Whole seconds since the application object was made.
    virtual int workTime() const = 0;
    // Window and tray icons from the connection state.
    virtual void changeIcon() = 0;
    virtual QApplication* application() = 0;
    // Null while there is no core or no plug-in manager.
    virtual Ptr<ISettingsPlugin> settings() = 0;
    virtual Ptr<IImagePathResolver const> imagePathResolver() const = 0;
    // An entry of the tray menu, above the exit entry.
    virtual void addIconAction(QAction* a_action) = 0;
};

// The first quit() marks the application object, for good: from then on a
// request that fails was most likely cancelled by the quit itself, and its
// error is no news to the user who asked to leave.
namespace quitting {

inline constexpr char kFlag[] = "quitting";

inline void mark(IZylApplication& a_application)
{
    a_application.flags().insert(QLatin1String(kFlag));
}

inline bool hasBegun(IZylApplication const& a_application)
{
    return a_application.flags().contains(QLatin1String(kFlag));
}

} // namespace quitting
