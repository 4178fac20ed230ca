/*
 * Starts a program and measures the time until a top-level window is mapped on the X display, then
 * its memory after a settling time. The watch on the root window is in place before the program
 * starts, so an early map is not missed. A map is not matched to the program's process, so nothing
 * else should open windows on that display meanwhile. Without a usable display, or without a map
 * in time, the run comes back with its measurements unset.
 */
#include "firstwindow.h"

#include "residentmemory.h"

#include <QElapsedTimer>
#include <QProcess>

#include <poll.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <memory>

namespace {

constexpr int kMapPollMs = 10;
constexpr int kStopMs = 5000;

struct CConnectionCloser
{
    // xcb_connect() returns an object even when connecting fails, and that too must be released
    // with xcb_disconnect().
    void operator()(xcb_connection_t* a_connection) const { xcb_disconnect(a_connection); }
};
using Connection = std::unique_ptr<xcb_connection_t, CConnectionCloser>;

// Whether a window was mapped among the events that have come in.
bool mapSeen(xcb_connection_t* a_connection)
{
    bool seen = false;
    // Empties the queue without blocking, going on after a match so that no old event is left for
    // the next call. Each event is the caller's to free.
    while (xcb_generic_event_t* const event = xcb_poll_for_event(a_connection)) {
        // The top bit only marks events sent by another client, so it is masked off before the
        // comparison.
        seen = seen || (event->response_type & ~0x80) == XCB_MAP_NOTIFY;
        std::free(event);
    }
    return seen;
}

// Maps of top-level windows reach us from the root: the selection holds
// once the server has answered a request sent after it.
bool watchTopLevelMaps(xcb_connection_t* a_connection)
{
    xcb_screen_t* const screen = xcb_setup_roots_iterator(xcb_get_setup(a_connection)).data;
    if (!screen)
        return false;
    uint32_t const mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(a_connection, screen->root, XCB_CW_EVENT_MASK, &mask);
    std::free(xcb_get_input_focus_reply(a_connection, xcb_get_input_focus(a_connection), nullptr));
    // Throws away maps that came in before the program was started.
    mapSeen(a_connection);
    return true;
}

} // namespace

FirstWindowRun firstWindowRun(QString const& a_program, QStringList const& a_arguments,
    QProcessEnvironment const& a_environment, int a_limitMs, int a_settleMs)
{
    FirstWindowRun run;
    Connection const connection(xcb_connect(nullptr, nullptr));
    if (xcb_connection_has_error(connection.get()) || !watchTopLevelMaps(connection.get()))
        return run;
    QProcess program;
    program.setProcessEnvironment(a_environment);
    program.setStandardOutputFile(QProcess::nullDevice());
    program.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    program.start(a_program, a_arguments);
    program.waitForStarted();
    // Arriving data ends the wait early; otherwise it ends after kMapPollMs, so the time limit is
    // checked again. A program that failed to start skips the loop.
    pollfd server { xcb_get_file_descriptor(connection.get()), POLLIN, 0 };
    bool mapped = false;
    while (!mapped && clock.elapsed() < a_limitMs && program.state() == QProcess::Running) {
        ::poll(&server, 1, kMapPollMs);
        mapped = mapSeen(connection.get());
    }
    if (mapped) {
        run.startToMappedMs = double(clock.nsecsElapsed()) / 1e6;
        // Still running, the program goes on settling until then.
        program.waitForFinished(a_settleMs);
        // Memory is read before terminate(), as the figures are looked up by the process id.
        run.residentKb = double(residentKbOf(program.processId()));
        run.proportionalKb = double(proportionalKbOf(program.processId()));
    }
    program.terminate();
    if (!program.waitForFinished(kStopMs))
        program.kill();
    // Collects the process after a kill(); one that has already finished makes this return at
    // once.
    program.waitForFinished();
    return run;
}
