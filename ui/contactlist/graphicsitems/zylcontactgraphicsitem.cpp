#include "zylcontactgraphicsitem.h"

#include "items/zylcontactitem.h"

#include <QGraphicsRectItem>
#include <QPen>

namespace NContactList {

namespace {
QColor const kZylContactGraphicsUnknownStatus(135, 134, 133);
} // namespace

CZylContactGraphicsItem::CZylContactGraphicsItem(CZylContactItem* a_item)
    : CContactListGraphicsItem(a_item)
    , m_statusItem(new QGraphicsRectItem(this))
    , m_brief(false)
    , m_merging(false)
{
    m_statusItem->setPen(QPen(kZylContactGraphicsUnknownStatus));
    setFlag(QGraphicsItem::ItemIsSelectable);
    setAcceptDrops(true);
}

CZylContactItem* CZylContactGraphicsItem::zylContactItem() const
{
    return qobject_cast<CZylContactItem*>(item());
}

void CZylContactGraphicsItem::toFull()
{
    m_brief = false;
}

void CZylContactGraphicsItem::toBrief()
{
    m_brief = true;
}

void CZylContactGraphicsItem::setStatusColor(QColor const& a_color, QString const& a_toolTip)
{
    if (m_statusItem->pen().color() == a_color)
        return;
    m_statusItem->setPen(QPen(a_color));
    m_statusItem->setToolTip(a_toolTip);
}

QColor CZylContactGraphicsItem::statusColor() const
{
    return m_statusItem->pen().color();
}

QString CZylContactGraphicsItem::statusToolTip() const
{
    return m_statusItem->toolTip();
}

void CZylContactGraphicsItem::setStatusTextAndPic(QPixmap const& a_pic, QString const& a_text)
{
    m_statusPic = a_pic;
    m_statusText = a_text;
}

void CZylContactGraphicsItem::setAvatar(QString const& a_path, QPixmap const&)
{
    m_avatarPath = a_path;
}

void CZylContactGraphicsItem::addContact(CContactGraphicsItem* a_contact)
{
    if (!m_contacts.contains(a_contact))
        m_contacts.append(a_contact);
}

void CZylContactGraphicsItem::removeContact(CContactGraphicsItem* a_contact)
{
    m_contacts.removeAll(a_contact);
}

void CZylContactGraphicsItem::clearContacts()
{
    m_contacts.clear();
}

} // namespace NContactList
