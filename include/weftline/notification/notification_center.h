#pragma once

#include <weftline/logger/object_with_logger.h>
#include <weftline/notification/inotification_center.h>
#include <weftline/sequence/exception.h>
#include <weftline/sequence/notification_interfaces.h>

#include <QEvent>
#include <QList>
#include <QPair>

namespace NNotification {

// Turns exceptions that reached the event loop into notifications and hands
// them, later and in the GUI thread, to the handlers of their phase.
class CNotificationCenter : public INotificationCenter, public CopyLogger
{
public:
    CNotificationCenter();

    static int eventType();

    void notification(sequence::exception const& a_exception, ENotificationPhase a_phase) override;
    void registerHandler(Ptr<INotificationHandler> const& a_handler, ENotificationPhase a_phase) override;
    void unregisterHandler(Ptr<INotificationHandler> const& a_handler, ENotificationPhase a_phase) override;

    // The registry's handler of the centre's event type.
    bool sendNotification(QEvent* a_event);

private:
    static int ensureEventType(CNotificationCenter* a_center);

    QList<QPair<Ptr<INotificationHandler>, ENotificationPhase>> m_handlers;
};

class CNotifyEvent : public QEvent
{
public:
    CNotifyEvent(sequence::exception const& a_exception, ENotificationPhase a_phase);

    sequence::exception const& exception() const { return m_exception; }
    ENotificationPhase phase() const { return m_phase; }

private:
    sequence::exception m_exception;
    ENotificationPhase m_phase;
};

// A logic error as the user sees it: its text, no caption, no icon.
class LogicErrorNotification : public IError
{
public:
    explicit LogicErrorNotification(QString const& a_text);

    QString message() const override;
    QString caption() const override;
    QString icon() const override;

private:
    QString m_text;
};

extern CNotificationCenter* _notifyCenter;

} // namespace NNotification
