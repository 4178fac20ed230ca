#pragma once

#include "macapplication.h"
#include <weftline/application/application.h>
#include <weftline/notification/notification_event.h>
#include <weftline/reference/ptr.h>

#include <stdexcept>
#include <string>

class IZylApplication;

namespace sequence {
class exception;
}

// The program's Qt application object: the event registry of the support
// library and the last line of defence against exceptions of event handlers.
class CApplication : public CMacApplication, public NApplication::CApplication
{
    Q_OBJECT
public:
    CApplication(int& a_argc, char** a_argv, Ptr<IZylApplication> const& a_application);
    ~CApplication() override;

    bool notify(QObject* a_receiver, QEvent* a_event) override;

    void onLogicError(std::logic_error const& a_error);
    void onStdException(std::exception const& a_error);
    void onExceptionPtr(std::exception const* a_error);
    void onException(sequence::exception const& a_error);
    void onCriticalException(std::string const& a_description, char const* a_type);

private:
    bool dispatch(QObject* a_receiver, QEvent* a_event);

    notification::CEventHandler m_notificationHandler;
};
