/*
 * Carries notices from any caller to the popup of the GUI core by way of the Qt event queue.
 * post() hands a heap-allocated CNotify to post_notify(), which wraps it in a CEvent addressed to
 * the application object. When that event arrives, tryEvent() takes the notice out, and
 * processNotify() shows it or drops it. Ownership passes along with the notice, so a caller must
 * not touch it after post().
 */
#include <weftline/notification/notification_event.h>

#include <weftline/application/posted_events.h>
#include <weftline/logger/log.h>
#include <weftline/reference/asserter.h>
#include <zyl/gui/iguicore.h>

#include <memory>

#include <QCoreApplication>
#include <QDebug>

namespace notification {

CNotify::CNotify(QString const& a_header, QString const& a_message, QIcon const& a_icon, QString const& a_type)
    : m_header(a_header)
    , m_message(a_message)
    , m_icon(a_icon)
    , m_type(a_type)
{
}

QString CNotify::header() const
{
    return m_header;
}

QString CNotify::message() const
{
    return m_message;
}

QIcon CNotify::icon() const
{
    return m_icon;
}

QString CNotify::type() const
{
    return m_type;
}

// Protocol "icq" and uin "12345" give "account:icq/12345".
QString aboutAccount(QString const& a_protocol, QString const& a_uin)
{
    return QStringLiteral("account:") + a_protocol + QLatin1Char('/') + a_uin;
}

void post(QString const& a_message, QString const& a_header)
{
    // The type differs from kErrorNoticeType, so such a notice is still shown during a quit.
    post(new CNotify(a_header, a_message, QIcon(), QStringLiteral("undefined")));
}

void post(CNotify* a_notify)
{
    CEventHandler::post_notify(a_notify);
}

// The placeholder "@error@" becomes the translated word for an error; other headers pass
// unchanged.
QString displayHeader(QString const& a_header)
{
    return a_header == QLatin1String("@error@") ? QCoreApplication::translate("QObject", "Ошибка") : a_header;
}

CEvent::CEvent(CNotify* a_notify)
    : QEvent(getType())
    , m_notify(a_notify)
{
}

CEventHandler::CEventHandler(Ptr<IZylApplication> const& a_application)
    : m_application(a_application)
{
    qDebug() << "CEventHandler constructor";
}

void CEventHandler::post_notify(CNotify* a_notify)
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!application) {
        // The notice already belongs to this method, so it has to be freed here.
        delete a_notify;
        LOG_WARN << L"user notification dropped: no application object";
        return;
    }
    postedEvents::post(application, new CEvent(a_notify));
}

bool CEventHandler::tryEvent(QEvent* a_event)
{
    // Foreign events return false and stay available to other handlers. An event of this type
    // returns true even if nothing is shown.
    if (!a_event || a_event->type() != CEvent::getType())
        return false;
    auto* event = dynamic_cast<CEvent*>(a_event);
    ZYL_ASSERT(event);
    // take() hands over the notice, which is freed at the end of this call, so processNotify()
    // must not keep the pointer.
    std::unique_ptr<CNotify> const notify(event->take());
    if (notify)
        processNotify(notify.get());
    return true;
}

void CEventHandler::processNotify(CNotify* a_notify)
{
    Ptr<IZylApplication> const application = *m_application;
    if (!application)
        return;
    Ptr<IGuiCore> const guiCore = application->guiCore();
    if (!guiCore)
        return;
    // A failed save is still told; a request's failure is the quit's doing.
    if (a_notify->type() == QLatin1String(kErrorNoticeType) && quitting::hasBegun(*application)) {
        LOG_INFO << L"not told, the quit has begun: " << a_notify->message().toStdWString();
        return;
    }
    // A notice with a subject, such as one set through setAbout(), goes to the popup call that
    // also receives that subject.
    if (a_notify->about().isEmpty())
        guiCore->popupWarning(displayHeader(a_notify->header()), a_notify->message());
    else
        guiCore->popupWarningAbout(a_notify->about(), displayHeader(a_notify->header()), a_notify->message());
}

} // namespace notification
