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
    void setProtocolIcon(QIcon const* a_icon);

signals:
    void detachPressed(NContactList::CContactItem* a_item);

private:
    QGraphicsPixmapItem* m_protocolIconItem;
};

} // namespace NContactList
