#include <weftline/application/posted_events.h>

namespace postedEvents {

namespace {

// Deleting an event may release an object deleted later, whose destruction
// may release further events: a few rounds settle them.
constexpr int kRounds = 8;

} // namespace

void dropLeftovers()
{
    for (int round = 0; round < kRounds; ++round) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::removePostedEvents(nullptr);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace postedEvents
