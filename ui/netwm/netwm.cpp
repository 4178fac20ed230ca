/*
 * Talks to the X11 window manager through window properties and client messages. init() fills the
 * shared atom variables from kAtoms and must run before they are used; skipTaskbar alone looks its
 * atoms up itself. Reading goes through property(), whose buffer the caller frees, and readFlags
 * turns a list of atoms into a record of flags. Requests go out through climsg(). Off X11 the
 * basic calls return early, so the atoms stay zero and the records stay clear.
 */
#include <zyl/netwm/netwm.h>

#include <QWidget>
#include <QX11Info>

#include <algorithm>
#include <iterator>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstddef>

namespace netwm {

// Atom numbers are given out by the X server at run time, so these hold zero until init() has
// asked for them.
XId UTF8_STRING = 0;
XId XROOTPMAP_ID = 0;
XId WM_STATE = 0;
XId WM_CLASS = 0;
XId WM_DELETE_WINDOW = 0;
XId WM_PROTOCOLS = 0;
XId NET_WORKAREA = 0;
XId NET_CLIENT_LIST = 0;
XId NET_CLIENT_LIST_STACKING = 0;
XId NET_NUMBER_OF_DESKTOPS = 0;
XId NET_CURRENT_DESKTOP = 0;
XId NET_DESKTOP_NAMES = 0;
XId NET_ACTIVE_WINDOW = 0;
XId NET_SUPPORTED = 0;
XId NET_WM_DESKTOP = 0;
XId NET_WM_STATE = 0;
XId NET_WM_STATE_SKIP_TASKBAR = 0;
XId NET_WM_STATE_SKIP_PAGER = 0;
XId NET_WM_STATE_STICKY = 0;
XId NET_WM_STATE_HIDDEN = 0;
XId NET_WM_STATE_SHADED = 0;
XId NET_WM_WINDOW_TYPE = 0;
XId NET_WM_WINDOW_TYPE_DESKTOP = 0;
XId NET_WM_WINDOW_TYPE_DOCK = 0;
XId NET_WM_WINDOW_TYPE_TOOLBAR = 0;
XId NET_WM_WINDOW_TYPE_MENU = 0;
XId NET_WM_WINDOW_TYPE_UTILITY = 0;
XId NET_WM_WINDOW_TYPE_SPLASH = 0;
XId NET_WM_WINDOW_TYPE_DIALOG = 0;
XId NET_WM_WINDOW_TYPE_NORMAL = 0;
XId NET_WM_NAME = 0;
XId NET_WM_VISIBLE_NAME = 0;
XId NET_WM_STRUT = 0;
XId NET_WM_STRUT_PARTIAL = 0;
XId NET_WM_ICON = 0;
XId NET_WM_PID = 0;
XId NET_SHOWING_DESKTOP = 0;
XId NET_DESKTOP_GEOMETRY = 0;
XId NET_DESKTOP_VIEWPORT = 0;

namespace {

// In 32-bit units: the whole property whatever its size.
constexpr long kWholeProperty = 2147483647L;

// Ties a variable to the name the server knows. A new atom needs both its variable and an entry in
// the table, or it stays zero.
struct AtomName
{
    XId* atom;
    char const* name;
};

// The variables drop the leading underscore, as in NET_WM_PID for "_NET_WM_PID", because C++
// reserves names that begin with an underscore and a capital.
AtomName const kAtoms[] = {
    { &UTF8_STRING, "UTF8_STRING" },
    { &XROOTPMAP_ID, "_XROOTPMAP_ID" },
    { &WM_STATE, "WM_STATE" },
    { &WM_CLASS, "WM_CLASS" },
    { &WM_DELETE_WINDOW, "WM_DELETE_WINDOW" },
    { &WM_PROTOCOLS, "WM_PROTOCOLS" },
    { &NET_WORKAREA, "_NET_WORKAREA" },
    { &NET_CLIENT_LIST, "_NET_CLIENT_LIST" },
    { &NET_CLIENT_LIST_STACKING, "_NET_CLIENT_LIST_STACKING" },
    { &NET_NUMBER_OF_DESKTOPS, "_NET_NUMBER_OF_DESKTOPS" },
    { &NET_CURRENT_DESKTOP, "_NET_CURRENT_DESKTOP" },
    { &NET_DESKTOP_NAMES, "_NET_DESKTOP_NAMES" },
    { &NET_ACTIVE_WINDOW, "_NET_ACTIVE_WINDOW" },
    { &NET_SUPPORTED, "_NET_SUPPORTED" },
    { &NET_WM_DESKTOP, "_NET_WM_DESKTOP" },
    { &NET_WM_STATE, "_NET_WM_STATE" },
    { &NET_WM_STATE_SKIP_TASKBAR, "_NET_WM_STATE_SKIP_TASKBAR" },
    { &NET_WM_STATE_SKIP_PAGER, "_NET_WM_STATE_SKIP_PAGER" },
    { &NET_WM_STATE_STICKY, "_NET_WM_STATE_STICKY" },
    { &NET_WM_STATE_HIDDEN, "_NET_WM_STATE_HIDDEN" },
    { &NET_WM_STATE_SHADED, "_NET_WM_STATE_SHADED" },
    { &NET_WM_WINDOW_TYPE, "_NET_WM_WINDOW_TYPE" },
    { &NET_WM_WINDOW_TYPE_DESKTOP, "_NET_WM_WINDOW_TYPE_DESKTOP" },
    { &NET_WM_WINDOW_TYPE_DOCK, "_NET_WM_WINDOW_TYPE_DOCK" },
    { &NET_WM_WINDOW_TYPE_TOOLBAR, "_NET_WM_WINDOW_TYPE_TOOLBAR" },
    { &NET_WM_WINDOW_TYPE_MENU, "_NET_WM_WINDOW_TYPE_MENU" },
    { &NET_WM_WINDOW_TYPE_UTILITY, "_NET_WM_WINDOW_TYPE_UTILITY" },
    { &NET_WM_WINDOW_TYPE_SPLASH, "_NET_WM_WINDOW_TYPE_SPLASH" },
    { &NET_WM_WINDOW_TYPE_DIALOG, "_NET_WM_WINDOW_TYPE_DIALOG" },
    { &NET_WM_WINDOW_TYPE_NORMAL, "_NET_WM_WINDOW_TYPE_NORMAL" },
    { &NET_WM_NAME, "_NET_WM_NAME" },
    { &NET_WM_VISIBLE_NAME, "_NET_WM_VISIBLE_NAME" },
    { &NET_WM_STRUT, "_NET_WM_STRUT" },
    { &NET_WM_STRUT_PARTIAL, "_NET_WM_STRUT_PARTIAL" },
    { &NET_WM_ICON, "_NET_WM_ICON" },
    { &NET_WM_PID, "_NET_WM_PID" },
    { &NET_SHOWING_DESKTOP, "_NET_SHOWING_DESKTOP" },
    { &NET_DESKTOP_GEOMETRY, "_NET_DESKTOP_GEOMETRY" },
    { &NET_DESKTOP_VIEWPORT, "_NET_DESKTOP_VIEWPORT" },
};

// Each atom of a list whose flag it sets.
template <class Record> struct Flag
{
    // The address and not the value: the tables are built while the atoms are still zero, and
    // readFlags looks through the pointer after init().
    XId const* atom;
    void (*set)(Record*);
};

// A window may list several types, so more than one flag can be set.
Flag<net_wm_window_type> const kWindowTypes[] = {
    { &NET_WM_WINDOW_TYPE_DESKTOP, [](net_wm_window_type* a_type) { a_type->desktop = 1; } },
    { &NET_WM_WINDOW_TYPE_DOCK, [](net_wm_window_type* a_type) { a_type->dock = 1; } },
    { &NET_WM_WINDOW_TYPE_TOOLBAR, [](net_wm_window_type* a_type) { a_type->toolbar = 1; } },
    { &NET_WM_WINDOW_TYPE_MENU, [](net_wm_window_type* a_type) { a_type->menu = 1; } },
    { &NET_WM_WINDOW_TYPE_UTILITY, [](net_wm_window_type* a_type) { a_type->utility = 1; } },
    { &NET_WM_WINDOW_TYPE_SPLASH, [](net_wm_window_type* a_type) { a_type->splash = 1; } },
    { &NET_WM_WINDOW_TYPE_DIALOG, [](net_wm_window_type* a_type) { a_type->dialog = 1; } },
    { &NET_WM_WINDOW_TYPE_NORMAL, [](net_wm_window_type* a_type) { a_type->normal = 1; } },
};

// States without an entry here are passed over by readFlags.
Flag<net_wm_state> const kStates[] = {
    { &NET_WM_STATE_STICKY, [](net_wm_state* a_state) { a_state->sticky = 1; } },
    { &NET_WM_STATE_SHADED, [](net_wm_state* a_state) { a_state->shaded = 1; } },
    { &NET_WM_STATE_SKIP_TASKBAR, [](net_wm_state* a_state) { a_state->skip_taskbar = 1; } },
    { &NET_WM_STATE_SKIP_PAGER, [](net_wm_state* a_state) { a_state->skip_pager = 1; } },
    { &NET_WM_STATE_HIDDEN, [](net_wm_state* a_state) { a_state->hidden = 1; } },
};

// Clears the record, then sets a flag for each listed atom found in the table; an unreadable
// property thus leaves all flags clear. For a state list of STICKY and HIDDEN, count is 2, each
// atom is compared with the five entries of kStates, and sticky and hidden become 1.
template <class Record, std::size_t N>
void readFlags(XId a_window, XId a_property, Flag<Record> const (&a_flags)[N], Record* a_record)
{
    *a_record = Record {};
    int count = 0;
    // Xlib hands out 32-bit items as an array of long, whatever the width of long, so reading them
    // as Atom is right on 64-bit systems too.
    auto* const atoms = static_cast<Atom*>(property(a_window, a_property, XA_ATOM, &count));
    if (!atoms)
        return;
    for (int index = 0; index < count; ++index) {
        for (Flag<Record> const& flag : a_flags) {
            if (atoms[index] == *flag.atom)
                flag.set(a_record);
        }
    }
    XFree(atoms);
}

} // namespace

void init()
{
    if (!QX11Info::isPlatformX11())
        return;
    // False asks the server to create a name it does not know yet. Repeating init() gives the same
    // numbers.
    for (AtomName const& entry : kAtoms)
        *entry.atom = XInternAtom(QX11Info::display(), entry.name, False);
}

// Sends a request about a_window, which is the window concerned and not the receiver: the event
// goes to the root window, where the window manager listens.
void climsg(XId a_window, XId a_type, long a_l0, long a_l1, long a_l2, long a_l3, long a_l4)
{
    if (!QX11Info::isPlatformX11())
        return;
    // The braces zero the fields that are not set below.
    XClientMessageEvent message {};
    message.type = ClientMessage;
    message.window = a_window;
    message.message_type = a_type;
    // Format 32 means that the data are read as the five longs.
    message.format = 32;
    message.data.l[0] = a_l0;
    message.data.l[1] = a_l1;
    message.data.l[2] = a_l2;
    message.data.l[3] = a_l3;
    message.data.l[4] = a_l4;
    // The two masks are those under which a window manager receives such requests on the root
    // window.
    XSendEvent(QX11Info::display(), QX11Info::appRootWindow(), False, SubstructureRedirectMask | SubstructureNotifyMask,
        reinterpret_cast<XEvent*>(&message));
    // XSendEvent merely queues the event; the flush sends it without waiting for an answer.
    XFlush(QX11Info::display());
}

// Returns the property's data, which the caller must release with XFree, or null when it is
// missing, unreadable or of another type. a_type must be a concrete type: AnyPropertyType is zero
// and would never equal the type of a property that exists.
void* property(XId a_window, XId a_property, XId a_type, int* a_count)
{
    if (!QX11Info::isPlatformX11())
        return nullptr;
    Atom actualType = 0;
    int actualFormat = 0;
    unsigned long items = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    // Reads from offset 0; the False leaves the property in place on the window.
    int const status = XGetWindowProperty(QX11Info::display(), a_window, a_property, 0, kWholeProperty, False, a_type,
        &actualType, &actualFormat, &items, &remaining, &data);
    // Xlib reports success also when the type differs, so the type is compared here. A buffer that
    // came with a rejected answer still has to be freed.
    if (status != Success || !data || actualType != a_type) {
        if (data)
            XFree(data);
        return nullptr;
    }
    // Counts items and not bytes: a list of three atoms gives 3. On failure the count is left
    // untouched, which is why callers start it at zero.
    if (a_count)
        *a_count = int(items);
    return data;
}

void getNetwmWindowType(XId a_window, net_wm_window_type* a_type)
{
    readFlags(a_window, NET_WM_WINDOW_TYPE, kWindowTypes, a_type);
}

void getNetwmState(XId a_window, net_wm_state* a_state)
{
    readFlags(a_window, NET_WM_STATE, kStates, a_state);
}

// Adds the two skip states to the window's own state list. Window managers read that list when a
// window is mapped, so this belongs before the window is shown.
void skipTaskbar(QWidget* a_widget)
{
    if (!QX11Info::isPlatformX11() || !a_widget)
        return;
    Display* const display = QX11Info::display();
    // By name: a window may be made before init().
    Atom const state = XInternAtom(display, "_NET_WM_STATE", False);
    Atom const wanted[] = { XInternAtom(display, "_NET_WM_STATE_SKIP_TASKBAR", False),
        XInternAtom(display, "_NET_WM_STATE_SKIP_PAGER", False) };
    // winId() creates the native window if the widget has none yet.
    XId const window = a_widget->winId();
    int count = 0;
    auto* const atoms = static_cast<Atom*>(property(window, state, XA_ATOM, &count));
    // The null test comes first, as a window without the property has no list to search.
    bool const there = atoms && std::find(atoms, atoms + count, wanted[0]) != atoms + count;
    if (atoms)
        XFree(atoms);
    // Keeps repeated calls from adding the same atoms again.
    if (there)
        return;
    // Appending keeps the states already set: a list of one atom grows to three.
    XChangeProperty(display, window, state, XA_ATOM, 32, PropModeAppend, reinterpret_cast<unsigned char const*>(wanted),
        int(std::size(wanted)));
    XFlush(display);
}

// Shows the widget before activating and raising it, then asks the window manager as well. The
// widget must not be null, and the request needs the atom from init(). The time of the user's last
// action goes along so that the window manager can weigh the request against newer input.
void activateWindow(QWidget* a_widget)
{
    a_widget->show();
    a_widget->activateWindow();
    a_widget->raise();
    climsg(a_widget->winId(), NET_ACTIVE_WINDOW, 2, long(QX11Info::appUserTime()), 0, 0, 0);
}

} // namespace netwm
