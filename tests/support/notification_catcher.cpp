/*
 * Filters the application object's events, keeping the message of each notification and letting
 * other events pass. The application must exist before a catcher is built.
 */
#include "notification_catcher.h"

#include <weftline/notification/notification_event.h>

#include <QCoreApplication>

#include <memory>

CNotificationCatcher::CNotificationCatcher()
{
    QCoreApplication::instance()->installEventFilter(this);
    // Those posted before are not its own.
    take();
}

QStringList CNotificationCatcher::take()
{
    // Posted events wait in a queue; this pushes the notifications through eventFilter() before
    // the list is swapped out.
    QCoreApplication::sendPostedEvents(QCoreApplication::instance(), notification::CEvent::getType());
    QStringList taken;
    taken.swap(m_posted);
    return taken;
}

bool CNotificationCatcher::eventFilter(QObject*, QEvent* a_event)
{
    if (a_event->type() != notification::CEvent::getType())
        return false;
    // The notification is owned here and freed on return.
    std::unique_ptr<notification::CNotify> const notify(static_cast<notification::CEvent*>(a_event)->take());
    m_posted << notify->message();
    return true;
}
