#include "contactgraphicsitem.h"

#include "items/contactitem.h"
#include "zylgraphicssimpletextitem.h"

#include <QGraphicsPixmapItem>
#include <QIcon>

namespace NContactList {

namespace {
constexpr int kContactGraphicsIconSize = 16;
} // namespace

CContactGraphicsItem::CContactGraphicsItem(CContactItem* a_item)
    : CContactListGraphicsItem(a_item)
    , m_protocolIconItem(new QGraphicsPixmapItem(this))
{
    captionItem()->setPos(23, 0);
    QGraphicsItem::setVisible(false);
}

CContactItem* CContactGraphicsItem::contactItem() const
{
    return qobject_cast<CContactItem*>(item());
}

void CContactGraphicsItem::setProtocolIcon(QIcon const* a_icon)
{
    m_protocolIconItem->setPixmap(a_icon ? a_icon->pixmap(kContactGraphicsIconSize) : QPixmap());
}

} // namespace NContactList
