#pragma once

#include "null_services.h"

// The application object as the kernel sees it, with the GUI core the test
// sets.
class CFakeApplication : public CNullZylApplication
{
public:
    Ptr<IGuiCore> guiCore() const override { return gui; }

    Ptr<IGuiCore> gui;
};
