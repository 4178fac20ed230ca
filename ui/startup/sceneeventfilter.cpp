/*
 * Reports presses on watched items through itemClicked to the owner's slot and consumes them, so
 * the watched item does not get the press.
 */
#include "sceneeventfilter.h"

#include <weftline/reference/asserter.h>

#include <QEvent>
#include <QGraphicsScene>

CSceneEventFilter::CSceneEventFilter(QObject* a_owner, QGraphicsScene* a_scene)
{
    // A scene event filter has to be in the same scene as the items it watches.
    a_scene->addItem(this);
    ZYL_ASSERT(connect(this, SIGNAL(itemClicked(QGraphicsItem*)), a_owner, SLOT(onItemClicked(QGraphicsItem*))));
}

QRectF CSceneEventFilter::boundingRect() const
{
    return { 0, 0, -1, -1 };
}

void CSceneEventFilter::paint(QPainter*, QStyleOptionGraphicsItem const*, QWidget*) { }

bool CSceneEventFilter::sceneEventFilter(QGraphicsItem* a_watched, QEvent* a_event)
{
    if (a_event->type() == QEvent::GraphicsSceneMousePress) {
        emit itemClicked(a_watched);
        return true;
    }
    return QGraphicsItem::sceneEventFilter(a_watched, a_event);
}
