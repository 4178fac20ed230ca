/*
 * Runs an event through a chain that stops at the first handler to take it, and turns what escapes
 * from guardedNotify's calls into stored reports. The catch clauses there bring the different
 * thrown forms to one sequence::exception, onException sorts it by its dynamic type, and
 * takeReports hands the collected list to a test.
 */
#include "test_application.h"

#include <weftline/application/posted_events.h>
#include <weftline/defer/event_callbacks.h>
#include <weftline/notification/inotification_center.h>
#include <weftline/sequence/notification_interfaces.h>

#include <stdexcept>

#include <QCoreApplication>

CTestApplication::CTestApplication(int& a_argc, char** a_argv)
    : QApplication(a_argc, a_argv)
{
}

CTestApplication::~CTestApplication() = default;

void CTestApplication::setNotificationHandler(Ptr<IZylApplication> const& a_application)
{
    // Null drops the handler, and notify then skips the notification step.
    m_notificationHandler.reset(a_application ? new notification::CEventHandler(a_application) : nullptr);
}

CTestApplication* CTestApplication::instance()
{
    return dynamic_cast<CTestApplication*>(QCoreApplication::instance());
}

bool CTestApplication::notify(QObject* a_receiver, QEvent* a_event)
{
    // Comes first because either handler below may take the event and return early.
    postedEvents::received(a_event);
    if (defer::callback::CDeferQEvent::tryProcessEventDefer(a_event))
        return true;
    if (m_notificationHandler && m_notificationHandler->tryEvent(a_event))
        return true;
    return guardedNotify(a_receiver, a_event);
}

bool CTestApplication::guardedNotify(QObject* a_receiver, QEvent* a_event)
{
    try {
        // The result is not used, so Qt still gets a user event unless this call throws.
        if (a_event->type() >= QEvent::User)
            tryQtUserEvent(a_event);
        return QApplication::notify(a_receiver, a_event);
    } catch (std::logic_error const& a_error) {
        // Copied to the heap because the caught object dies with this clause. It must stand before
        // std::exception, or a logic error would be rebuilt as a runtime error and miss the
        // notification branch.
        onExceptionPtr(new std::logic_error(a_error.what()));
    } catch (std::exception const& a_error) {
        onExceptionPtr(new std::runtime_error(a_error.what()));
    } catch (std::exception const* a_error) {
        // A thrown pointer is passed on as it is and keeps its dynamic type, which the copies
        // above lose.
        onExceptionPtr(a_error);
    } catch (sequence::exception const& a_exception) {
        onException(a_exception);
    } catch (...) {
        onCriticalException(
            "unknown exception in event " + std::to_string(a_event->type()), "unknown", sequence::exception());
    }
    return false;
}

void CTestApplication::onExceptionPtr(std::exception const* a_exception)
{
    onException(sequence::exception(a_exception));
}

void CTestApplication::onException(sequence::exception const& a_exception)
{
    std::exception const* error = a_exception.get();
    if (dynamic_cast<INotification const*>(error) || dynamic_cast<std::logic_error const*>(error)) {
        m_reports.push_back({ "notification", error->what(), a_exception });
        sharedNotificationCenter()->notification(a_exception, EventLoopPhase);
        return;
    }
    // A null error fails the casts here and above, and ends as "unknown" with an empty text.
    if (dynamic_cast<std::runtime_error const*>(error))
        onCriticalException(error->what(), "runtime error", a_exception);
    else
        onCriticalException(error ? error->what() : "", "unknown", a_exception);
}

void CTestApplication::onCriticalException(
    std::string const& a_text, char const* a_kind, sequence::exception const& a_exception)
{
    m_reports.push_back({ a_kind, a_text, a_exception });
}

std::vector<CTestApplication::Report> CTestApplication::takeReports()
{
    std::vector<Report> result;
    // The swap leaves the member empty, so a second call returns nothing old.
    result.swap(m_reports);
    return result;
}

void processPostedEvents()
{
    // Posted callbacks may post further callbacks; a few rounds settle them.
    for (int round = 0; round < 8; ++round)
        QCoreApplication::sendPostedEvents();
}
