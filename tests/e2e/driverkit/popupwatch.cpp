/*
 * Filters the events of the whole application and reports each Show of a pop-up window, before the
 * window itself handles the event. The scenes found in it at that moment are connected as well, so
 * later changes reach the same callback. The application object must exist before start is called.
 */
#include "popupwatch.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPointer>
#include <QWidget>

namespace {

bool isPopup(QObject* a_object)
{
    return a_object->isWidgetType() && static_cast<QWidget*>(a_object)->isWindow()
        && QByteArray(a_object->metaObject()->className()).contains("Popup");
}

} // namespace

void CPopupWatch::start(Seen a_seen)
{
    m_seen = std::move(a_seen);
    QCoreApplication::instance()->installEventFilter(this);
}

bool CPopupWatch::eventFilter(QObject* a_watched, QEvent* a_event)
{
    if (a_event->type() == QEvent::Show && isPopup(a_watched)) {
        auto* const popup = static_cast<QWidget*>(a_watched);
        watchScenes(popup);
        m_seen(popup);
    }
    return false;
}

void CPopupWatch::watchScenes(QWidget* a_popup)
{
    for (QGraphicsView* const view : a_popup->findChildren<QGraphicsView*>()) {
        QGraphicsScene* const scene = view->scene();
        // A pop-up shown again keeps its one connection; a second would report every change twice.
        if (!scene || m_scenes.contains(scene))
            continue;
        m_scenes.insert(scene);
        QPointer<QWidget> const popup = a_popup;
        connect(scene, &QGraphicsScene::changed, this, [this, popup] {
            if (popup)
                m_seen(popup);
        });
        // Otherwise a new scene at the same address would pass for one already watched.
        connect(scene, &QObject::destroyed, this, [this, scene] { m_scenes.remove(scene); });
    }
}
