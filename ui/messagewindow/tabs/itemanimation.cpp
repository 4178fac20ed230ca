/*
 * Ties an item to a time line; the steps it moves through are left for the caller to set.
 */
#include "itemanimation.h"

#include <QGraphicsItemAnimation>

QGraphicsItemAnimation* newItemAnimation(QGraphicsItem* a_item, QTimeLine* a_timeLine, QObject* a_parent)
{
    auto* const animation = new QGraphicsItemAnimation(a_parent);
    animation->setItem(a_item);
    animation->setTimeLine(a_timeLine);
    return animation;
}
