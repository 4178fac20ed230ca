/*
 * Delivers exceptions to registered handlers through the Qt event queue, so that handlers run when
 * the event is dispatched and not at the point of the error. notification() posts a CNotifyEvent,
 * which the application routes to sendNotification() under an event type registered once. There
 * the exception is turned into an INotification and given to the handlers of the same phase.
 * newExceptionCreated() feeds the shared centre with NewExceptionPhase, while throw_exception() is
 * the common way to raise an error. Until an application object exists the event type is 0 and
 * notifications are logged and dropped.
 */
#include <weftline/notification/notification_center.h>

#include <weftline/application/iapplication.h>
#include <weftline/application/posted_events.h>
#include <weftline/logger/log.h>
#include <weftline/notification/notification_center_error.h>
#include <weftline/reference/asserter.h>
#include <weftline/reference/check_cast.h>
#include <weftline/sequence/exception.h>
#include <weftline/sequence/logic_error.h>

#include <atomic>
#include <memory>
#include <mutex>

#include <QCoreApplication>

namespace NNotification {

namespace {
// 0 means not registered yet. The mutex guards the registration, while readers load the value
// without it.
std::atomic<int> s_notificationEventType { 0 };
std::mutex s_registerMutex;
} // namespace

CNotificationCenter* _notifyCenter = nullptr;

CNotificationCenter::CNotificationCenter()
{
    // This may leave the type at 0; notification() then tries again.
    ensureEventType(this);
    _notifyCenter = this;
}

int CNotificationCenter::eventType()
{
    return s_notificationEventType.load(std::memory_order_acquire);
}

// The centre may be created before the application object; it then
// registers as soon as one exists, instead of posting events nobody routes.
int CNotificationCenter::ensureEventType(CNotificationCenter* a_center)
{
    std::lock_guard<std::mutex> locker(s_registerMutex);
    // Looked up again under the lock: another thread may have registered meanwhile, and a second
    // registration would route events twice.
    if (int const type = eventType())
        return type;
    IApplication* application = sharedApplication();
    if (!application)
        return 0;
    // The handler keeps the bare pointer, so the centre must live as long as the application can
    // deliver events.
    int const type = application->registerQtEventHandler(
        [a_center](QEvent* a_event) { return a_center->sendNotification(a_event); }, QEvent::None);
    s_notificationEventType.store(type, std::memory_order_release);
    return type;
}

void CNotificationCenter::notification(sequence::exception const& a_exception, ENotificationPhase a_phase)
{
    QCoreApplication* application = QCoreApplication::instance();
    // The type has to be known before the event is built, because the CNotifyEvent constructor
    // reads it from eventType().
    int const type = eventType() ? eventType() : ensureEventType(this);
    if (!application || !type) {
        LOG_ERROR << L"notification dropped: no application object to deliver it";
        return;
    }
    postedEvents::post(application, new CNotifyEvent(a_exception, a_phase));
}

void CNotificationCenter::registerHandler(Ptr<INotificationHandler> const& a_handler, ENotificationPhase a_phase)
{
    // Duplicates are not filtered: a pair registered twice is called twice. Handlers run in the
    // order of registration.
    m_handlers.append(qMakePair(a_handler, a_phase));
}

// Removes one entry matching both handler and phase, so a pair registered twice needs two calls.
// Throws if there is none.
void CNotificationCenter::unregisterHandler(Ptr<INotificationHandler> const& a_handler, ENotificationPhase a_phase)
{
    for (int i = 0; i < m_handlers.size(); ++i) {
        if (m_handlers.at(i).first == a_handler && m_handlers.at(i).second == a_phase) {
            m_handlers.removeAt(i);
            return;
        }
    }
    throw_exception(new NotificationHandlerNotRegister);
}

bool CNotificationCenter::sendNotification(QEvent* a_event)
{
    // The result is true on every path below, even when the exception is empty or skipped, so the
    // event counts as handled.
    auto const* event = check_cast<CNotifyEvent*>(a_event);
    sequence::exception const exception = event->exception();
    ENotificationPhase const phase = event->phase();
    std::exception const* error = exception.get();
    if (!error)
        return true;

    // One object can be several kinds; the first test that matches decides.
    std::unique_ptr<INotification> created;
    // The pointer refers either to the exception's own object or to created; both are declared
    // outside the loop and outlive the handler calls. A handler must not keep it.
    INotification const* notification = dynamic_cast<INotification const*>(error);
    if (!notification) {
        // ILogicError is tried before std::logic_error so that an object which is both supplies
        // its info() and not just what().
        if (auto const* logicError = dynamic_cast<ILogicError const*>(error))
            created = std::make_unique<LogicErrorNotification>(logicError->info());
        else if (dynamic_cast<std::logic_error const*>(error))
            created = std::make_unique<LogicErrorNotification>(QString::fromUtf8(error->what()));
        else {
            LOG_ERROR << L"skip exception: " << error->what();
            return true;
        }
        notification = created.get();
    }

    // A copy: registrations made while handlers run count from the next one.
    auto const handlers = m_handlers;
    // The copy also means that a handler unregistered during the loop is still called in this
    // round.
    for (auto const& entry : handlers) {
        if (entry.second != phase)
            continue;
        Ptr<INotificationHandler> const handler = entry.first;
        handler->handleNotification(notification, phase);
    }
    return true;
}

CNotifyEvent::CNotifyEvent(sequence::exception const& a_exception, ENotificationPhase a_phase)
    : QEvent(static_cast<QEvent::Type>(CNotificationCenter::eventType()))
    , m_exception(a_exception)
    , m_phase(a_phase)
{
}

LogicErrorNotification::LogicErrorNotification(QString const& a_text)
    : m_text(a_text)
{
}

QString LogicErrorNotification::message() const
{
    return m_text;
}

QString LogicErrorNotification::caption() const
{
    return QString();
}

QString LogicErrorNotification::icon() const
{
    return QString();
}

} // namespace NNotification

NotificationCenterError::NotificationCenterError(QString const& a_text)
    : BaseLogicError("notification center error", a_text)
{
}

NotificationHandlerNotRegister::NotificationHandlerNotRegister()
    : NotificationCenterError(QStringLiteral("register notification handler failed"))
{
}

INotificationCenter* sharedNotificationCenter()
{
    // Created on the first call, by one thread only, and never deleted, so the pointer held by the
    // event handler stays valid until the process ends.
    static NNotification::CNotificationCenter* const center = new NNotification::CNotificationCenter;
    return center;
}

INotificationManager* sharedNotificationManager()
{
    // Both accessors return the same object, so handlers registered through one receive what is
    // reported through the other.
    return sharedNotificationCenter();
}

namespace sequence {

void newExceptionCreated(exception const& a_exception)
{
    sharedNotificationManager()->notification(a_exception, NewExceptionPhase);
}

} // namespace sequence

// Errors are raised beside the centre that shows them to the user.
void throw_exception(std::exception const* a_exception)
{
    ZYL_ASSERT(a_exception);
    // The thrown type is sequence::exception whatever the argument's class, so catch clauses must
    // name that type and reach the concrete error through get().
    throw sequence::exception(a_exception);
}
