#include "contactlistgraphicsitem.h"

#include "items/item.h"
#include "model.h"
#include "zylgraphicssimpletextitem.h"

#include <QBrush>
#include <QGraphicsItemAnimation>
#include <QGraphicsPathItem>
#include <QGraphicsScene>
#include <QPen>
#include <QTimeLine>

namespace NContactList {

namespace {
constexpr int kGraphicsItemAnimationMs = 250;
constexpr int kGraphicsItemPulseMs = 3000;
constexpr int kGraphicsItemFrames = 50;
constexpr qreal kGraphicsItemBackgroundZ = -5;
} // namespace

CContactListGraphicsItem::CContactListGraphicsItem(CItem* a_item)
    : m_item(a_item)
    , m_boundingRect(0, 0, 100, 18)
    , m_expanded(false)
    , m_captionItem(new CZylGraphicsSimpleTextItem(this))
    , m_timeLine(new QTimeLine(kGraphicsItemAnimationMs, this))
    , m_moveAnimation(new QGraphicsItemAnimation(this))
    , m_background(new QGraphicsPathItem(this))
    , m_newMessageTimeLine(nullptr)
{
    m_timeLine->setFrameRange(0, kGraphicsItemFrames);
    m_moveAnimation->setItem(this);
    m_background->setBrush(Qt::white);
    m_background->setPen(QPen(Qt::white));
    m_background->setZValue(kGraphicsItemBackgroundZ);
    setAcceptHoverEvents(true);
    m_item->model()->scene()->addItem(this);
}

CContactListGraphicsItem::~CContactListGraphicsItem()
{
    m_item->clearGraphicsItem();
}

void CContactListGraphicsItem::paint(QPainter*, QStyleOptionGraphicsItem const*, QWidget*) { }

QRectF CContactListGraphicsItem::boundingRect() const
{
    return m_boundingRect;
}

void CContactListGraphicsItem::setBoundingRect(QRectF const& a_rect)
{
    prepareGeometryChange();
    m_boundingRect = a_rect;
}

void CContactListGraphicsItem::setExpanded(bool a_value)
{
    m_expanded = a_value;
}

void CContactListGraphicsItem::setCaption(QString const& a_caption)
{
    if (a_caption != m_captionItem->fullText())
        m_captionItem->setText(a_caption);
}

QString CContactListGraphicsItem::caption() const
{
    return m_captionItem->fullText();
}

void CContactListGraphicsItem::setTimeLine(QTimeLine* a_timeLine)
{
    m_timeLine = a_timeLine;
    m_moveAnimation->setTimeLine(a_timeLine);
}

void CContactListGraphicsItem::clearItemAnimation()
{
    m_moveAnimation->clear();
}

void CContactListGraphicsItem::setVisible(bool a_visible)
{
    QGraphicsItem::setVisible(a_visible);
}

void CContactListGraphicsItem::setNewMessage(bool a_value)
{
    setPulse(a_value);
}

bool CContactListGraphicsItem::hasNewMessages() const
{
    return m_newMessageTimeLine && m_newMessageTimeLine->state() == QTimeLine::Running;
}

void CContactListGraphicsItem::setPulse(bool a_running)
{
    if (a_running && !m_newMessageTimeLine) {
        m_newMessageTimeLine = new QTimeLine(kGraphicsItemPulseMs, this);
        m_newMessageTimeLine->setFrameRange(0, kGraphicsItemFrames);
        m_newMessageTimeLine->setLoopCount(0);
    }
    if (m_newMessageTimeLine)
        m_newMessageTimeLine->stop();
    if (a_running)
        m_newMessageTimeLine->start();
    else
        m_captionItem->setTransform(QTransform());
}

void CContactListGraphicsItem::contextMenuEvent(QGraphicsSceneContextMenuEvent* a_event)
{
    emit contextMenuRequested(m_item, a_event);
}

void CContactListGraphicsItem::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* a_event)
{
    QGraphicsItem::mouseDoubleClickEvent(a_event);
    emit doubleClicked(m_item);
}

void CContactListGraphicsItem::mouseReleaseEvent(QGraphicsSceneMouseEvent* a_event)
{
    QGraphicsItem::mouseReleaseEvent(a_event);
    emit clicked(m_item);
}

void CContactListGraphicsItem::hoverEnterEvent(QGraphicsSceneHoverEvent* a_event)
{
    QGraphicsItem::hoverEnterEvent(a_event);
    emit hoverEnter(m_item);
}

} // namespace NContactList
