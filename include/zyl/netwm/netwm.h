#pragma once

#include <QtGlobal>

class QWidget;

// Extended Window Manager Hints for the X11 window manager. Atoms and
// windows are X11 ids; on any other platform every call does nothing and
// the atoms stay 0. GUI thread only.
namespace netwm {

using XId = unsigned long;

extern XId UTF8_STRING;
extern XId XROOTPMAP_ID;
extern XId WM_STATE;
extern XId WM_CLASS;
extern XId WM_DELETE_WINDOW;
extern XId WM_PROTOCOLS;
extern XId NET_WORKAREA;
extern XId NET_CLIENT_LIST;
extern XId NET_CLIENT_LIST_STACKING;
extern XId NET_NUMBER_OF_DESKTOPS;
extern XId NET_CURRENT_DESKTOP;
extern XId NET_DESKTOP_NAMES;
extern XId NET_ACTIVE_WINDOW;
extern XId NET_SUPPORTED;
extern XId NET_WM_DESKTOP;
extern XId NET_WM_STATE;
extern XId NET_WM_STATE_SKIP_TASKBAR;
extern XId NET_WM_STATE_SKIP_PAGER;
extern XId NET_WM_STATE_STICKY;
extern XId NET_WM_STATE_HIDDEN;
extern XId NET_WM_STATE_SHADED;
extern XId NET_WM_WINDOW_TYPE;
extern XId NET_WM_WINDOW_TYPE_DESKTOP;
extern XId NET_WM_WINDOW_TYPE_DOCK;
extern XId NET_WM_WINDOW_TYPE_TOOLBAR;
extern XId NET_WM_WINDOW_TYPE_MENU;
extern XId NET_WM_WINDOW_TYPE_UTILITY;
extern XId NET_WM_WINDOW_TYPE_SPLASH;
extern XId NET_WM_WINDOW_TYPE_DIALOG;
extern XId NET_WM_WINDOW_TYPE_NORMAL;
extern XId NET_WM_NAME;
extern XId NET_WM_VISIBLE_NAME;
extern XId NET_WM_STRUT;
extern XId NET_WM_STRUT_PARTIAL;
extern XId NET_WM_ICON;
extern XId NET_WM_PID;
extern XId NET_SHOWING_DESKTOP;
extern XId NET_DESKTOP_GEOMETRY;
extern XId NET_DESKTOP_VIEWPORT;

struct net_wm_window_type
{
    quint32 desktop : 1;
    quint32 dock : 1;
    quint32 toolbar : 1;
    quint32 menu : 1;
    quint32 utility : 1;
    quint32 splash : 1;
    quint32 dialog : 1;
    quint32 normal : 1;
    quint32 unused : 24;
};

struct net_wm_state
{
    quint32 : 1;
    quint32 sticky : 1;
    quint32 : 2;
    quint32 shaded : 1;
    quint32 skip_taskbar : 1;
    quint32 skip_pager : 1;
    quint32 hidden : 1;
    quint32 unused : 24;
};

// Interns every atom above on the application's display, once at start.
void init();

// A client message to the root window, as window managers expect requests.
void climsg(XId a_window, XId a_type, long a_l0, long a_l1, long a_l2, long a_l3, long a_l4);

// The whole property of that type, to be released with XFree; null when it
// is absent or cannot be read. The number of items goes to a_count.
void* property(XId a_window, XId a_property, XId a_type, int* a_count);

void getNetwmWindowType(XId a_window, net_wm_window_type* a_type);
void getNetwmState(XId a_window, net_wm_state* a_state);

// Asks the window manager to leave the widget's window out of the taskbar
// and the pager: called on a window about to be shown, as a window manager
// drops the state of a withdrawn one.
void skipTaskbar(QWidget* a_widget);

// Shows, activates and raises the widget's window, and asks the window
// manager to activate it.
void activateWindow(QWidget* a_widget);

} // namespace netwm
