#pragma once

#include "include/weftline/smartobject/smartobject.h"
#include "include/zyl/iguicore.h"
#include "include/zyl/izylapplication.h"

// The application object as the kernel sees it, without a GUI core.
class CFakeApplication : public CSmartObjectEx<ISmartObject>, public virtual IZylApplication
{
public:
    Ptr<IGuiCore> guiCore() const override { return Ptr<IGuiCore>(); }
};
