/*
 * Defers a function to the Qt event loop: execute_void_callback wraps it in a CEvent posted to the
 * application object, and the handler registered for that event type runs it on delivery. The type
 * is registered on first need and then shared by later events; 0 stands for not registered.
 */
#include <weftline/sequence/event.h>

#include <weftline/application/iapplication.h>
#include <weftline/application/posted_events.h>
#include <weftline/logger/log.h>

#include <atomic>
#include <mutex>

#include <QCoreApplication>

namespace sequence {

namespace {

std::atomic<int> s_type { 0 };
std::mutex s_registerMutex;

bool tryProcessSequenceEvent(QEvent* a_event)
{
    auto* event = dynamic_cast<CEvent*>(a_event);
    if (!event)
        return false;
    event->callback();
    return true;
}

} // namespace

CEvent::CEvent(std::function<void()> a_function)
    : QEvent(static_cast<QEvent::Type>(getType()))
    , m_function(std::move(a_function))
{
}

CEvent::~CEvent() = default;

int CEvent::getType()
{
    int const type = s_type.load(std::memory_order_acquire);
    return type ? type : registerType();
}

int CEvent::registerType()
{
    std::lock_guard<std::mutex> locker(s_registerMutex);
    // Another thread may have registered the type between the first look in getType and this lock;
    // looking again avoids a second registration.
    if (int const type = s_type.load(std::memory_order_acquire))
        return type;
    IApplication* application = sharedApplication();
    // The 0 is not stored, so a later call tries again once an application exists.
    if (!application)
        return 0;
    int const type = application->registerQtEventHandler(&tryProcessSequenceEvent, QEvent::None);
    s_type.store(type, std::memory_order_release);
    return type;
}

void CEvent::callback()
{
    m_function();
}

void execute_void_callback(std::function<void()> a_function)
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!application || !CEvent::getType()) {
        LOG_ERROR << L"deferred callback dropped: no application object to deliver it";
        return;
    }
    postedEvents::post(application, new CEvent(std::move(a_function)));
}

} // namespace sequence
