#pragma once

#include <weftline/application/application.h>
#include <weftline/notification/notification_event.h>
#include <weftline/sequence/exception.h>

#include <memory>
#include <string>
#include <vector>

#include <QApplication>

// The application object of the tests: the program's event dispatch in its
// order (deferred callbacks, user notifications, then the registry and Qt
// under the exception guard), recording what the guard reports instead of
// opening the critical-error dialog; notifications and logic errors still go
// on to the notification centre.
class CTestApplication : public QApplication, public NApplication::CApplication
{
public:
    struct Report
    {
        std::string kind; // "notification", "runtime error" or "unknown"
        std::string text;
        sequence::exception exception;
    };

    CTestApplication(int& a_argc, char** a_argv);
    ~CTestApplication() override;

    // The program builds its user-notification handler from its own
    // application object; tests hand in theirs, or null for none.
    void setNotificationHandler(Ptr<IZylApplication> const& a_application);

    bool notify(QObject* a_receiver, QEvent* a_event) override;

    // The reports since the last call, oldest first.
    std::vector<Report> takeReports();

    static CTestApplication* instance();

private:
    bool guardedNotify(QObject* a_receiver, QEvent* a_event);
    void onExceptionPtr(std::exception const* a_exception);
    void onException(sequence::exception const& a_exception);
    void onCriticalException(std::string const& a_text, char const* a_kind, sequence::exception const& a_exception);

    std::vector<Report> m_reports;
    std::unique_ptr<notification::CEventHandler> m_notificationHandler;
};

// Delivers every event posted so far, and those they post in turn.
void processPostedEvents();
