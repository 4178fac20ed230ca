/*
 * Checks the netwm calls against a running X server and window manager. The suite set-up calls
 * netwm::init, which the atoms depend on, and waits until a window manager is there, since
 * activation is answered by it and not by the server. Results are read back from properties of the
 * root window over Qt's own connection, while a second connection listens for the messages sent to
 * the root.
 */
#include "support/event_wait.h"
#include "support/qt_printers.h"
#include <zyl/netwm/netwm.h>

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QTest>
#include <QWidget>
#include <QX11Info>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <optional>

namespace {

struct AtomCase
{
    // A reference to netwm's own variable, so the comparison reads the value it holds at that
    // moment.
    netwm::XId const& atom;
    char const* name;
};

// The root's window property of type WINDOW, or 0.
netwm::XId rootWindowProperty(char const* a_name)
{
    int count = 0;
    // False lets the server create a missing atom, so an unknown name still gives a valid atom and
    // simply finds no property.
    Atom const property = XInternAtom(QX11Info::display(), a_name, False);
    auto* const value = static_cast<Window*>(netwm::property(QX11Info::appRootWindow(), property, XA_WINDOW, &count));
    // The value is copied out before the memory Xlib allocated is freed. A missing property and an
    // empty one both read as 0, which lets callers poll until a window appears.
    netwm::XId const window = value && count > 0 ? value[0] : 0;
    if (value)
        XFree(value);
    return window;
}

// A second client that watches the root window as a pager would.
class CRootWatcher
{
public:
    // A connection of its own has its own event queue, so reading from it takes no events away
    // from Qt.
    CRootWatcher()
        : m_display(XOpenDisplay(nullptr))
    {
        // Messages to the window manager are sent to the root window with the substructure masks,
        // and any client that selected this one receives a copy. Unlike the redirect mask, several
        // clients may hold it at once.
        XSelectInput(m_display, DefaultRootWindow(m_display), SubstructureNotifyMask);
        // Waits until the server has processed the selection; a message sent right afterwards over
        // the other connection could otherwise be missed.
        XSync(m_display, False);
    }
    ~CRootWatcher() { XCloseDisplay(m_display); }

    // Waits for the next client message of the given type and drops other events on the way. Gives
    // nullopt if none comes in time.
    std::optional<XClientMessageEvent> nextClientMessage(Atom a_type)
    {
        std::optional<XClientMessageEvent> found;
        bool const arrived = eventWait::until([&] {
            // XPending keeps XNextEvent from blocking, so the wait can time out. The loop stops at
            // the first match and leaves later ones queued for the next call.
            while (!found && XPending(m_display)) {
                XEvent event;
                XNextEvent(m_display, &event);
                if (event.type == ClientMessage && event.xclient.message_type == a_type)
                    found = event.xclient;
            }
            return found.has_value();
        });
        return arrived ? found : std::nullopt;
    }

private:
    Display* m_display;
};

class NetwmTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The X display used from here on exists on this platform alone.
        ASSERT_TRUE(QX11Info::isPlatformX11());
        netwm::init();
        // The window manager announces itself on the root window.
        ASSERT_TRUE(eventWait::until([] { return rootWindowProperty("_NET_SUPPORTING_WM_CHECK") != 0; }));
    }
};

} // namespace

TEST_F(NetwmTest, everyAtomIsTheServersAtomOfItsName)
{
    AtomCase const cases[] = {
        { netwm::UTF8_STRING, "UTF8_STRING" },
        { netwm::XROOTPMAP_ID, "_XROOTPMAP_ID" },
        { netwm::WM_STATE, "WM_STATE" },
        { netwm::WM_CLASS, "WM_CLASS" },
        { netwm::WM_DELETE_WINDOW, "WM_DELETE_WINDOW" },
        { netwm::WM_PROTOCOLS, "WM_PROTOCOLS" },
        { netwm::NET_WORKAREA, "_NET_WORKAREA" },
        { netwm::NET_CLIENT_LIST, "_NET_CLIENT_LIST" },
        { netwm::NET_CLIENT_LIST_STACKING, "_NET_CLIENT_LIST_STACKING" },
        { netwm::NET_NUMBER_OF_DESKTOPS, "_NET_NUMBER_OF_DESKTOPS" },
        { netwm::NET_CURRENT_DESKTOP, "_NET_CURRENT_DESKTOP" },
        { netwm::NET_DESKTOP_NAMES, "_NET_DESKTOP_NAMES" },
        { netwm::NET_ACTIVE_WINDOW, "_NET_ACTIVE_WINDOW" },
        { netwm::NET_SUPPORTED, "_NET_SUPPORTED" },
        { netwm::NET_WM_DESKTOP, "_NET_WM_DESKTOP" },
        { netwm::NET_WM_STATE, "_NET_WM_STATE" },
        { netwm::NET_WM_STATE_SKIP_TASKBAR, "_NET_WM_STATE_SKIP_TASKBAR" },
        { netwm::NET_WM_STATE_SKIP_PAGER, "_NET_WM_STATE_SKIP_PAGER" },
        { netwm::NET_WM_STATE_STICKY, "_NET_WM_STATE_STICKY" },
        { netwm::NET_WM_STATE_HIDDEN, "_NET_WM_STATE_HIDDEN" },
        { netwm::NET_WM_STATE_SHADED, "_NET_WM_STATE_SHADED" },
        { netwm::NET_WM_WINDOW_TYPE, "_NET_WM_WINDOW_TYPE" },
        { netwm::NET_WM_WINDOW_TYPE_DESKTOP, "_NET_WM_WINDOW_TYPE_DESKTOP" },
        { netwm::NET_WM_WINDOW_TYPE_DOCK, "_NET_WM_WINDOW_TYPE_DOCK" },
        { netwm::NET_WM_WINDOW_TYPE_TOOLBAR, "_NET_WM_WINDOW_TYPE_TOOLBAR" },
        { netwm::NET_WM_WINDOW_TYPE_MENU, "_NET_WM_WINDOW_TYPE_MENU" },
        { netwm::NET_WM_WINDOW_TYPE_UTILITY, "_NET_WM_WINDOW_TYPE_UTILITY" },
        { netwm::NET_WM_WINDOW_TYPE_SPLASH, "_NET_WM_WINDOW_TYPE_SPLASH" },
        { netwm::NET_WM_WINDOW_TYPE_DIALOG, "_NET_WM_WINDOW_TYPE_DIALOG" },
        { netwm::NET_WM_WINDOW_TYPE_NORMAL, "_NET_WM_WINDOW_TYPE_NORMAL" },
        { netwm::NET_WM_NAME, "_NET_WM_NAME" },
        { netwm::NET_WM_VISIBLE_NAME, "_NET_WM_VISIBLE_NAME" },
        { netwm::NET_WM_STRUT, "_NET_WM_STRUT" },
        { netwm::NET_WM_STRUT_PARTIAL, "_NET_WM_STRUT_PARTIAL" },
        { netwm::NET_WM_ICON, "_NET_WM_ICON" },
        { netwm::NET_WM_PID, "_NET_WM_PID" },
        { netwm::NET_SHOWING_DESKTOP, "_NET_SHOWING_DESKTOP" },
        { netwm::NET_DESKTOP_GEOMETRY, "_NET_DESKTOP_GEOMETRY" },
        { netwm::NET_DESKTOP_VIEWPORT, "_NET_DESKTOP_VIEWPORT" },
    };
    for (AtomCase const& atomCase : cases) {
        // Needed beside the comparison below: an atom left at 0 would equal the 0 that the server
        // gives for an unknown name.
        EXPECT_NE(atomCase.atom, 0u) << atomCase.name;
        // True looks the name up without creating it, so the test cannot bring the atom into being
        // itself.
        EXPECT_EQ(atomCase.atom, XInternAtom(QX11Info::display(), atomCase.name, True)) << atomCase.name;
    }
}

TEST_F(NetwmTest, activatingASecondWindowMakesItTheActiveOne)
{
    QWidget first;
    first.resize(200, 100);
    // The test never shows this window, so activating has to map it as well.
    netwm::activateWindow(&first);
    ASSERT_TRUE(eventWait::until([&] { return rootWindowProperty("_NET_ACTIVE_WINDOW") == first.winId(); }));

    CRootWatcher watcher;
    QWidget second;
    second.resize(200, 100);
    second.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&second));
    netwm::activateWindow(&second);
    EXPECT_TRUE(eventWait::until([&] { return rootWindowProperty("_NET_ACTIVE_WINDOW") == second.winId(); }));

    // Ends with the message for the second window, or empty when the waiting runs out.
    std::optional<XClientMessageEvent> message;
    // The first message may be the one for the first window's activation.
    do
        message = watcher.nextClientMessage(netwm::NET_ACTIVE_WINDOW);
    while (message && message->window != second.winId());
    ASSERT_TRUE(message);
    EXPECT_EQ(message->format, 32);
    // Source indication 2 marks a request from a pager, which window managers tend to follow more
    // readily than one from an application. Next comes the time of the last user action; no input
    // happens in between, so it still equals Qt's value here.
    EXPECT_EQ(message->data.l[0], 2);
    EXPECT_EQ(static_cast<unsigned long>(message->data.l[1]), QX11Info::appUserTime());
    EXPECT_EQ(message->data.l[2], 0);
    EXPECT_EQ(message->data.l[3], 0);
    EXPECT_EQ(message->data.l[4], 0);
}

TEST_F(NetwmTest, aWindowWithoutStateReadsAsNoState)
{
    QWidget unmapped;
    netwm::net_wm_state state;
    // Set beforehand to show that the call clears old contents when the window has no state
    // property, and does not leave the struct as it was.
    state.sticky = 1;
    // Asking for winId creates the native window without mapping it.
    netwm::getNetwmState(unmapped.winId(), &state);
    EXPECT_EQ(state.sticky, 0u);
    EXPECT_EQ(state.hidden, 0u);
    EXPECT_EQ(state.shaded, 0u);
}
