/*
 * Lays out one row with a 16 px icon, a caption starting at x = 23 and an underlined link at the
 * right edge, and reports a press on the link as a signal. The base class supplies the caption,
 * the selection and the movement; this class adds the two child items and has to size them again
 * whenever the row's rectangle is set. It only announces the wish to detach and changes nothing in
 * the contact itself.
 */
#include "contactgraphicsitem.h"

#include "items/contactitem.h"
#include "model.h"
#include "zylgraphicssimpletextitem.h"

#include <QBrush>
#include <QCoreApplication>
#include <QCursor>
#include <QFontMetrics>
#include <QGraphicsItemAnimation>
#include <QGraphicsPixmapItem>
#include <QGraphicsSceneMouseEvent>
#include <QIcon>

#include <algorithm>
#include <cmath>

namespace NContactList {

namespace {
constexpr int kContactGraphicsIconSize = 16;
constexpr qreal kContactGraphicsCaptionX = 23;
QColor const kContactGraphicsLinkEnabled(0, 0, 255);
QColor const kContactGraphicsLinkDisabled(100, 100, 100);
QPointF const kContactGraphicsPathStart(0, 10);
} // namespace

CContactGraphicsItem::CContactGraphicsItem(CContactItem* a_item)
    : CContactListGraphicsItem(a_item)
    , m_protocolIconItem(new QGraphicsPixmapItem(this))
    , m_detachItem(new CZylGraphicsSimpleTextItem(this))
{
    captionItem()->setPos(kContactGraphicsCaptionX, 0);
    QFont linkFont = m_detachItem->font();
    linkFont.setUnderline(true);
    m_detachItem->setFont(linkFont);
    m_detachItem->setBrush(kContactGraphicsLinkEnabled);
    m_detachItem->setCursor(Qt::PointingHandCursor);
    m_detachItem->setText(QCoreApplication::translate("QObject", "отделить"));
    // Qt accepts a scene event filter only for an item that is already on a scene. The base
    // constructor puts an entry that is not parked there, and its children come with it.
    m_detachItem->installSceneEventFilter(this);
    QGraphicsItem::setVisible(false);
}

CContactItem* CContactGraphicsItem::contactItem() const
{
    return qobject_cast<CContactItem*>(item());
}

// The tallest part decides, so heights of 17, 16 and 15 give 17. Until an icon is set, its empty
// pixmap counts as 0.
int CContactGraphicsItem::itemMaximumHeight() const
{
    qreal const caption = QFontMetrics(captionFont()).height();
    qreal const icon = m_protocolIconItem->pixmap().height();
    qreal const link = QFontMetrics(m_detachItem->font()).height();
    return int(std::ceil(std::max({ caption, icon, link })));
}

// The children are placed again even when the base finds the rectangle unchanged. For a width of
// 200 and link text 50 px wide, the link starts at 144 and its text ends at 194, 6 px before the
// edge.
void CContactGraphicsItem::setBoundingRect(QRectF const& a_rect)
{
    CContactListGraphicsItem::setBoundingRect(a_rect);
    int const detach = QFontMetrics(m_detachItem->font()).horizontalAdvance(m_detachItem->fullText());
    int const height = itemMaximumHeight();
    captionItem()->setBoundingRect(QRectF(0, 0, a_rect.width() - 22 - detach, height));
    m_detachItem->setPos(a_rect.width() - detach - 6, 0);
    m_detachItem->setBoundingRect(QRectF(0, 0, detach + 20, height));
}

void CContactGraphicsItem::setProtocolIcon(QIcon const* a_icon)
{
    // A null icon leaves the present picture in place.
    if (a_icon)
        m_protocolIconItem->setPixmap(
            a_icon->pixmap(kContactGraphicsIconSize, kContactGraphicsIconSize, QIcon::Normal, QIcon::Off));
}

// Only records the two ends of the path, from (0, 10) under the parent to the target. The row
// moves when a time line steps the animation. The model is told first that this item has an
// animation.
void CContactGraphicsItem::makeAnimatePath(QPointF const& a_target)
{
    item()->model()->noteAnimated(item());
    moveAnimation()->setPosAt(0, kContactGraphicsPathStart);
    moveAnimation()->setPosAt(1, a_target);
}

void CContactGraphicsItem::setUnmergeEnabled(bool a_value)
{
    // The enabled flag is also what sceneEventFilter() checks, so a grey link sends no signal.
    m_detachItem->setEnabled(a_value);
    m_detachItem->setBrush(a_value ? kContactGraphicsLinkEnabled : kContactGraphicsLinkDisabled);
}

// Reacts to the press, not the release, and returns false so that the link still gets the event.
bool CContactGraphicsItem::sceneEventFilter(QGraphicsItem* a_watched, QEvent* a_event)
{
    if (a_watched == m_detachItem && a_event->type() == QEvent::GraphicsSceneMousePress && m_detachItem->isEnabled())
        emit detachPressed(contactItem());
    return false;
}

} // namespace NContactList
