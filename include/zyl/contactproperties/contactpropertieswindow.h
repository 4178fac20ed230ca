#pragma once

#include <weftline/reference/ptr.h>

class IGuiCore;
class IZylContact;
class QWidget;

// A new information window of the Zyl contact, without parent; it deletes
// itself when closed. The caller shows it.
QWidget* gCreateContactPropertiesWindow(Ptr<IGuiCore> const& a_gui, Ptr<IZylContact> const& a_contact);
