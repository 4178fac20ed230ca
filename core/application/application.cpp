/*
 * Delivers the program's events and catches what their handlers throw. notify() passes each event
 * to dispatch(), which offers it to the deferred calls and the notification handler before Qt. A
 * caught exception is brought to the form of a sequence::exception, and onException() then decides
 * by its type: notifications and logic errors go to the notification centre, the rest to a dialog
 * in which the user lets the program go on or ends it. Exceptions that are no std::exception at
 * all go to that dialog directly.
 */
#include "application.h"

#include <weftline/application/posted_events.h>
#include <weftline/defer/event_callbacks.h>
#include <weftline/logger/log.h>
#include <weftline/notification/inotification_center.h>
#include <weftline/sequence/exception.h>
#include <weftline/sequence/notification_interfaces.h>
#include <zyl/controls/assertwidget.h>

#include <QObject>
#include <QString>

#include <cstdlib>

namespace {

constexpr int kFirstUserEventType = 1000;
char const kUnknownType[] = "\"...\"";

// Set while the critical-error dialog is open.
bool g_critical = false;

std::string describeEvent(QObject* a_receiver, QEvent* a_event)
{
    if (!a_receiver)
        return "exception in event loop";
    return "exception in event handler: event " + std::to_string(int(a_event->type())) + " to object "
        + a_receiver->objectName().toLatin1().toStdString() + " of class " + a_receiver->metaObject()->className();
}

} // namespace

CApplication::CApplication(int& a_argc, char** a_argv, Ptr<IZylApplication> const& a_application)
    : CMacApplication(a_argc, a_argv)
    , NApplication::CApplication()
    , m_notificationHandler(a_application)
{
}

CApplication::~CApplication() = default;

bool CApplication::notify(QObject* a_receiver, QEvent* a_event)
{
    // Comes before any handler can read the event: it is the receiving half of postedEvents::post,
    // which orders a posted event's data between threads.
    postedEvents::received(a_event);
    // Every step is guarded: an exception that reached Qt would end the process.
    try {
        return dispatch(a_receiver, a_event);
    } catch (std::logic_error const& error) {
        // Caught ahead of std::exception, its base class, which would otherwise take it and turn
        // it into a runtime error.
        onLogicError(error);
    } catch (std::exception const& error) {
        onStdException(error);
    } catch (std::exception const* error) {
        // For exceptions thrown as pointers, which the handlers by reference above do not match.
        onExceptionPtr(error);
    } catch (sequence::exception const& error) {
        onException(error);
    } catch (...) {
        onCriticalException(describeEvent(a_receiver, a_event), kUnknownType);
    }
    // An event whose handler threw counts as not handled, and the event loop goes on.
    return false;
}

// Returns true as soon as one of the first two takes the event; Qt and the receiver then never see
// it.
bool CApplication::dispatch(QObject* a_receiver, QEvent* a_event)
{
    if (defer::callback::CDeferQEvent::tryProcessEventDefer(a_event))
        return true;
    if (m_notificationHandler.tryEvent(a_event))
        return true;
    // The result is not looked at: an event from 1000 (QEvent::User) upwards still goes on to its
    // receiver through Qt.
    if (a_event->type() >= kFirstUserEventType)
        tryQtUserEvent(a_event);
    return QApplication::notify(a_receiver, a_event);
}

void CApplication::onLogicError(std::logic_error const& a_error)
{
    // The caught object ends with its catch block, so a heap copy with the same text goes on; it
    // is still a logic_error for onException().
    onExceptionPtr(new std::logic_error(a_error.what()));
}

void CApplication::onStdException(std::exception const& a_error)
{
    // Only the text survives: a std::bad_alloc thrown by value becomes a runtime_error and ends in
    // the critical dialog. An exception that must keep its own type or its INotification interface
    // has to arrive as a pointer or as a sequence::exception.
    onExceptionPtr(new std::runtime_error(a_error.what()));
}

void CApplication::onExceptionPtr(std::exception const* a_error)
{
    onException(sequence::exception(a_error));
}

void CApplication::onException(sequence::exception const& a_error)
{
    // May be null: the text is then empty, each dynamic_cast below gives null, and the last branch
    // reports the type as unknown.
    std::exception const* error = a_error.get();
    std::string const text = error ? error->what() : std::string();
    // Tested first, as an exception with this interface may also be a logic or runtime error and
    // would then be logged as critical.
    if (dynamic_cast<INotification const*>(error)) {
        LOG_DEBUG << L"Exception with notification interface: " << text;
        sharedNotificationCenter()->notification(a_error, EventLoopPhase);
    } else if (dynamic_cast<std::logic_error const*>(error)) {
        LOG_CRITICAL << L"LOGIC EXCEPTION IN EVENT LOOP: " << text;
        sharedNotificationCenter()->notification(a_error, EventLoopPhase);
    } else if (dynamic_cast<std::runtime_error const*>(error)) {
        LOG_CRITICAL << L"RUNTIME EXCEPTION IN EVENT LOOP: " << text;
        onCriticalException(text, "runtime error");
    } else {
        LOG_CRITICAL << L"UNKNOWN EXCEPTION IN EVENT LOOP: " << text;
        onCriticalException(text, "unknown");
    }
}

// Returns only if the user accepts the dialog; otherwise the process is aborted, without
// destructors or exit handlers.
void CApplication::onCriticalException(std::string const& a_description, char const* a_type)
{
    // The dialog runs an event loop of its own, so a handler can throw while it is open. A second
    // dialog could go on like that without end, so the second exception aborts.
    if (g_critical) {
        LOG_CRITICAL << L"Double critical " << a_type << L" exception: " << a_description;
        std::abort();
    }
    g_critical = true;
    try {
        QString const text = QObject::tr("Произошло исключение. Тип : %1 . Описание: %2")
                                 .arg(QString::fromLocal8Bit(a_type), QString::fromLatin1(a_description.c_str()));
        CAssertWidget dialog;
        dialog.setErrorText(text);
        if (dialog.exec() == QDialog::Accepted) {
            // Cleared so that the next critical exception gets a dialog again and is not taken for
            // a double one.
            g_critical = false;
            return;
        }
        LOG_CRITICAL << L"Abort by user on catch critical " << a_type << L" exception: " << a_description;
    } catch (...) {
        // Caught here because the caller is already inside a catch block of notify(), where
        // nothing more would stop an exception on its way to Qt.
        LOG_CRITICAL << L"Unknown exception in assert widget";
    }
    std::abort();
}
