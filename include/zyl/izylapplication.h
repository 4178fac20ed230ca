#pragma once

#include "include/weftline/reference/ptr.h"
#include "include/weftline/smartobject/ismartobject.h"

class IGuiCore;

// The application object as the kernel sees it.
class IZylApplication : public virtual ISmartObject
{
public:
    // Null while the GUI core has not been created.
    virtual Ptr<IGuiCore> guiCore() const = 0;
};
