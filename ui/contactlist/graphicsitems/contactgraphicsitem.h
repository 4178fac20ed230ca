#pragma once

#include "contactlistgraphicsitem.h"
#include "items/contactitem.h"

class QGraphicsPixmapItem;
class QIcon;

namespace NContactList {

// The entry of one protocol contact under its merged contact: protocol
// icon, uin and the link that detaches it.
class CContactGraphicsItem : public CContactListGraphicsItem
{
    Q_OBJECT
public:
    explicit CContactGraphicsItem(CContactItem* a_item);

    CContactItem* contactItem() const;
    void setBoundingRect(QRectF const& a_rect) override;
    int itemMaximumHeight() const;
    void setProtocolIcon(QIcon const* a_icon);
    void makeAnimatePath(QPointF const& a_target);

    CZylGraphicsSimpleTextItem* detachItem() const { return m_detachItem; }

public slots:
    void setUnmergeEnabled(bool a_value);

signals:
    void detachPressed(NContactList::CContactItem* a_item);

protected:
    bool sceneEventFilter(QGraphicsItem* a_watched, QEvent* a_event) override;

private:
    QGraphicsPixmapItem* m_protocolIconItem;
    CZylGraphicsSimpleTextItem* m_detachItem;
};

} // namespace NContactList
