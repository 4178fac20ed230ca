#pragma once

class QGraphicsItem;
class QGraphicsItemAnimation;
class QObject;
class QTimeLine;

// An animation of the item driven by the time line, owned by the parent.
QGraphicsItemAnimation* newItemAnimation(QGraphicsItem* a_item, QTimeLine* a_timeLine, QObject* a_parent);
