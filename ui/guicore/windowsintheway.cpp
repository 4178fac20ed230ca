/*
 * Watches the events of the whole application and emits changed() when the contact list or a modal
 * window shows, hides, moves, resizes or is first painted after showing. The signal carries no
 * rectangles: frames() reads the windows afresh at each call, so a listener asks again.
 */
#include "windowsintheway.h"

#include <QApplication>
#include <QEvent>
#include <QMetaObject>
#include <QWidget>

CWindowsInTheWay::CWindowsInTheWay(ListWindow a_list, QObject* a_parent)
    : QObject(a_parent)
    , m_list(std::move(a_list))
{
    if (QCoreApplication* const application = QCoreApplication::instance())
        application->installEventFilter(this);
}

QList<QRect> CWindowsInTheWay::frames() const
{
    QList<QRect> frames;
    QWidget const* const list = m_list ? m_list() : nullptr;
    if (list && list->isVisible())
        frames.append(list->frameGeometry());
    for (QWidget const* const window : QApplication::topLevelWidgets()) {
        // The list is already in, so a modal list is not counted twice.
        if (window != list && window->isVisible() && window->isModal())
            frames.append(window->frameGeometry());
    }
    return frames;
}

bool CWindowsInTheWay::isInTheWay(QWidget const* a_window) const
{
    return a_window->isModal() || (m_list && a_window == m_list());
}

bool CWindowsInTheWay::eventFilter(QObject* a_watched, QEvent* a_event)
{
    QEvent::Type const type = a_event->type();
    switch (type) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Move:
    case QEvent::Resize:
        break;
    case QEvent::Paint:
        // By its first paint the window manager has framed the window.
        if (m_awaitingFrame.remove(static_cast<QWidget const*>(a_watched)))
            tellChange();
        return false;
    default:
        return false;
    }
    // Child widgets send the same events through the application's filter; only windows count.
    auto const* const window = qobject_cast<QWidget const*>(a_watched);
    if (!window || !window->isWindow() || !isInTheWay(window))
        return false;
    // A window hidden before its first paint must leave the set, or its pointer would stay behind.
    if (type == QEvent::Show)
        m_awaitingFrame.insert(window);
    else if (type == QEvent::Hide)
        m_awaitingFrame.remove(window);
    tellChange();
    return false;
}

void CWindowsInTheWay::tellChange()
{
    if (m_changePending)
        return;
    // Told from the event loop: a window that hides is still marked visible
    // while its event is delivered.
    m_changePending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the signal, so a change made by a listener is told in another turn.
            m_changePending = false;
            emit changed();
        },
        Qt::QueuedConnection);
}
