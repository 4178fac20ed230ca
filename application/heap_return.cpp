#include <weftline/application/heap_return.h>

#include <weftline/application/monotonic_clock.h>
#include <weftline/application/time_seam.h>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <iterator>
#include <utility>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace heapReturn {

namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

// The user's input within this long holds the return back. It outlasts a
// keystroke's whole filter pass and the list's move after it on a busy
// machine, and a pause in typing longer than this ends a burst of input.
constexpr milliseconds kAfterInput { 5000 };

constexpr QEvent::Type kInputEvents[] = { QEvent::KeyPress, QEvent::KeyRelease, QEvent::ShortcutOverride,
    QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick, QEvent::MouseMove, QEvent::Wheel,
    QEvent::TouchBegin, QEvent::TouchUpdate, QEvent::TouchEnd };

std::atomic<steady_clock::rep> s_lastInput { steady_clock::time_point::min().time_since_epoch().count() };
std::atomic<int> s_givenBack { 0 };

// Notes when the user last gave input to the program.
class CInputWatch : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject*, QEvent* a_event) override
    {
        if (std::find(std::begin(kInputEvents), std::end(kInputEvents), a_event->type()) != std::end(kInputEvents))
            s_lastInput.store(timeSeam::monotonicNow().time_since_epoch().count(), std::memory_order_relaxed);
        return false;
    }
};

// The application's event filters see the events of its own thread, where
// the input arrives.
void watchInput()
{
    static QPointer<QCoreApplication> watched;
    QCoreApplication* const application = QCoreApplication::instance();
    if (!application || watched == application || QThread::currentThread() != application->thread())
        return;
    watched = application;
    application->installEventFilter(new CInputWatch(application));
}

void giveBack()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
    s_givenBack.fetch_add(1, std::memory_order_relaxed);
}

struct Pending
{
    QMetaObject::Connection idle;
    bool wakeArmed = false;
};

thread_local Pending t_pending;

// At each idle moment: gives the heap back once the last input is old
// enough, else wakes the event loop when it will be.
void onIdle(QAbstractEventDispatcher* a_dispatcher)
{
    steady_clock::time_point const lastInput { steady_clock::duration(s_lastInput.load(std::memory_order_relaxed)) };
    milliseconds const quiet = timeSeam::scaled(kAfterInput);
    steady_clock::time_point const now = timeSeam::monotonicNow();
    if (lastInput == steady_clock::time_point::min() || now - lastInput >= quiet) {
        QObject::disconnect(t_pending.idle);
        t_pending.wakeArmed = false;
        giveBack();
        return;
    }
    if (std::exchange(t_pending.wakeArmed, true))
        return;
    auto const left = std::chrono::ceil<milliseconds>(lastInput + quiet - now);
    QTimer::singleShot(left, a_dispatcher, [] { t_pending.wakeArmed = false; });
}

} // namespace

void whenIdle()
{
    QAbstractEventDispatcher* const dispatcher = QAbstractEventDispatcher::instance();
    if (!dispatcher)
        return;
    watchInput();
    if (t_pending.idle)
        return;
    t_pending.idle = QObject::connect(
        dispatcher, &QAbstractEventDispatcher::aboutToBlock, dispatcher, [dispatcher] { onIdle(dispatcher); });
}

int givenBack()
{
    return s_givenBack.load(std::memory_order_relaxed);
}

} // namespace heapReturn
