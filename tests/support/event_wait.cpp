#include "event_wait.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

namespace eventWait {

namespace {

// Often enough that a condition is seen well within the scaled delays.
constexpr int kCheckIntervalMs = 2;

} // namespace

bool until(std::function<bool()> const& a_condition, std::chrono::milliseconds a_ceiling)
{
    // Each check is asked once: a condition may take what it found.
    bool met = a_condition();
    if (met)
        return true;
    QDeadlineTimer const deadline(a_ceiling);
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        met = a_condition();
        if (met || deadline.hasExpired())
            loop.quit();
    });
    check.start(kCheckIntervalMs);
    loop.exec();
    return met;
}

} // namespace eventWait
