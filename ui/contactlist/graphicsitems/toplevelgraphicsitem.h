#pragma once

#include "contactlistgraphicsitem.h"

class QGraphicsPixmapItem;

namespace NContactList {

// The header of a group or a status separator: an expander whose arrow
// turns on its own time line, that counts the new-message marks of its
// children and pulses while collapsed over any.
class CTopLevelGraphicsItem : public CContactListGraphicsItem
{
    Q_OBJECT
public:
    explicit CTopLevelGraphicsItem(CItem* a_item);

    void setBoundingRect(QRectF const& a_rect) override;
    void setExpanded(bool a_value) override;
    void setNewMessage(bool a_value) override;
    int newMessagesCount() const { return m_newMessagesCount; }
    QGraphicsPixmapItem* arrowItem() const { return m_arrowItem; }
    QGraphicsItemAnimation* arrowAnimation() const { return m_arrowAnimation; }

signals:
    void expanded(NContactList::CItem* a_item, bool a_value);

protected:
    // Takes the press of every button, so that the release of a right
    // click reaches the header too.
    void mousePressEvent(QGraphicsSceneMouseEvent* a_event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* a_event) override;

private:
    QGraphicsPixmapItem* m_arrowItem;
    QGraphicsItemAnimation* m_arrowAnimation;
    int m_newMessagesCount;
};

} // namespace NContactList
