#pragma once

#include <zyl/gui/iguiplugin.h>

// The add-contact window; start() of the plug-in opens it.
class IAddContactPlugin : public virtual IGuiPlugin
{
};
