#pragma once

#include <zyl/plugin/iplugin.h>

class QAction;

// An outside plug-in, registered as "debuger", that shows diagnostic actions
// the program's parts hand it. The program carries none of its own.
class IDebugPlugin : public virtual IPlugin
{
public:
    virtual void addAction(QAction* a_action) = 0;
};
