#include "toplevelgraphicsitem.h"

#include <QGraphicsPixmapItem>
#include <QGraphicsSceneMouseEvent>

namespace NContactList {

CTopLevelGraphicsItem::CTopLevelGraphicsItem(CItem* a_item)
    : CContactListGraphicsItem(a_item)
    , m_arrowItem(new QGraphicsPixmapItem(this))
    , m_newMessagesCount(0)
{
    m_arrowItem->setPos(0, 2);
    setFlag(QGraphicsItem::ItemIsSelectable);
}

void CTopLevelGraphicsItem::setExpanded(bool a_value)
{
    if (a_value == isExpanded())
        return;
    CContactListGraphicsItem::setExpanded(a_value);
    if (a_value)
        setPulse(false);
    else if (m_newMessagesCount > 0)
        setPulse(true);
}

void CTopLevelGraphicsItem::setNewMessage(bool a_value)
{
    if (a_value) {
        ++m_newMessagesCount;
        if (!isExpanded())
            setPulse(true);
        return;
    }
    if (m_newMessagesCount > 0)
        --m_newMessagesCount;
    if (m_newMessagesCount == 0)
        setPulse(false);
}

void CTopLevelGraphicsItem::mouseReleaseEvent(QGraphicsSceneMouseEvent* a_event)
{
    if (a_event->button() == Qt::LeftButton) {
        setExpanded(!isExpanded());
        emit expanded(item(), isExpanded());
    }
    emit clicked(item());
}

} // namespace NContactList
