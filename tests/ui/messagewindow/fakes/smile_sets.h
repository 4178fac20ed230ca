#pragma once

#include <weftline/reference/ptr.h>
#include <zyl/gui/iguiplugin.h>

#include <QString>

class MessageWindowWorld;

// Writes a smile set of a_count copies of the test smile's picture, named
// "smile0", "smile1", ..., into the world's smile folder and makes it the
// current set; the picker's hover mark is the program's own.
void useSmileSetOf(MessageWindowWorld& a_world, int a_count);
// The world's message-window plug-in, the GUI plug-in that makes the page's
// widgets.
Ptr<IGuiPlugin> messageWindowPlugin(MessageWindowWorld& a_world);
