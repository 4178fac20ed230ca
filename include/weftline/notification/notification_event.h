#pragma once

#include <weftline/notification/cnotify.h>
#include <weftline/reference/weak.h>
#include <zyl/application/izylapplication.h>

#include <memory>

#include <QEvent>

namespace notification {

// Posts a notification with the type "undefined" and no icon.
void post(QString const& a_message, QString const& a_header);
// Takes ownership of the notification.
void post(CNotify* a_notify);

// The title to show: "@error@" stands for the translated word for error.
QString displayHeader(QString const& a_header);

// A notification on its way to the application's event handler.
class CEvent : public QEvent
{
public:
    explicit CEvent(CNotify* a_notify);

    static QEvent::Type getType() { return static_cast<QEvent::Type>(1017); }
    CNotify* take() { return m_notify.release(); }

private:
    // Owned; freed with an event deleted unprocessed.
    std::unique_ptr<CNotify> m_notify;
};

// The application's presenter of user notifications, as warning pop-ups of
// the GUI core.
class CEventHandler
{
public:
    explicit CEventHandler(Ptr<IZylApplication> const& a_application);

    static void post_notify(CNotify* a_notify);
    // True when the event was a user notification; it has been shown then.
    bool tryEvent(QEvent* a_event);
    void processNotify(CNotify* a_notify);

private:
    weak_link<IZylApplication> m_application;
};

} // namespace notification
