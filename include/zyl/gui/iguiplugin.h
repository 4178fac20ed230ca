#pragma once

#include <weftline/reference/ptr.h>
#include <zyl/plugin/iplugin.h>

class IGuiCore;

// A plug-in with a window of its own, reached through the GUI core.
class IGuiPlugin : public virtual IPlugin
{
public:
    virtual Ptr<IGuiCore> guiCore() const = 0;
    // Draws the user's attention to the plug-in's window.
    virtual void alert() = 0;
    virtual bool isActiveWindow() = 0;
};
