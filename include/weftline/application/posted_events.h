#pragma once

#include <QCoreApplication>
#include <QEvent>

#if defined(__SANITIZE_THREAD__)
extern "C" void __tsan_acquire(void* a_address);
extern "C" void __tsan_release(void* a_address);
#endif

// Qt hands a posted event to the receiving thread under a QMutex, which waits
// on bare futexes that ThreadSanitizer cannot see; its reports would then
// name every event that a worker posts. In a ThreadSanitizer build posting
// therefore releases the event and delivering acquires it; elsewhere both
// are plain.
namespace postedEvents {

// Posts the event to the receiver's thread, as QCoreApplication::postEvent.
inline void post(QObject* a_receiver, QEvent* a_event)
{
#if defined(__SANITIZE_THREAD__)
    __tsan_release(a_event);
#endif
    QCoreApplication::postEvent(a_receiver, a_event);
}

// Called by the application's notify before it reads the event.
inline void received(QEvent* a_event)
{
#if defined(__SANITIZE_THREAD__)
    __tsan_acquire(a_event);
#else
    Q_UNUSED(a_event);
#endif
}

} // namespace postedEvents

namespace postedEvents {

// Qt deletes the events still queued when its application object goes while
// it holds its post-event lock; an event holding the last reference to a Qt
// object then waits in deleteLater for that lock, and the process never
// ends. Called once the event loop has ended, before the application object
// goes: deletes the leftover events outside that lock and the objects they
// held, until none is left.
void dropLeftovers();

} // namespace postedEvents
