/*
 * Draws a header with an arrow and a caption, and folds it on a left click. The arrow turns on the
 * item's own time line, whose steps setExpanded() writes anew at each change. The count of new
 * messages outlives folding, while the pulse that shows it runs only when the header is collapsed.
 */
#include "toplevelgraphicsitem.h"

#include "guipixmap.h"
#include "model.h"
#include "zylgraphicssimpletextitem.h"

#include <QGraphicsItemAnimation>
#include <QGraphicsPixmapItem>
#include <QGraphicsSceneMouseEvent>
#include <QTimeLine>

namespace NContactList {

namespace {
constexpr int kTopLevelCaptionWeight = 63;
constexpr int kTopLevelCaptionPixels = 12;
constexpr qreal kTopLevelArrowTurn = 90;
// The shift is applied along the turned axes: after 90 degrees, 15 up becomes 15 to the right,
// which makes up for the arrow's swing to the left about its origin.
QPointF const kTopLevelArrowShift(0, -15);

QFont topLevelCaptionFont()
{
    QFont font(QStringLiteral("Arial"));
    font.setWeight(kTopLevelCaptionWeight);
    font.setPixelSize(kTopLevelCaptionPixels);
    return font;
}
} // namespace

CTopLevelGraphicsItem::CTopLevelGraphicsItem(CItem* a_item)
    : CContactListGraphicsItem(a_item)
    , m_arrowItem(new QGraphicsPixmapItem(this))
    , m_arrowAnimation(new QGraphicsItemAnimation(this))
    , m_newMessagesCount(0)
{
    m_arrowItem->setPixmap(guiPixmap(a_item->model(), QStringLiteral("arrowc.png")));
    m_arrowItem->setPos(0, 2);
    m_arrowAnimation->setItem(m_arrowItem);
    m_arrowAnimation->setTimeLine(timeLine());
    captionItem()->setFont(topLevelCaptionFont());
    // The pixmap must be set by now, as its width decides where the caption begins.
    captionItem()->setPos(m_arrowItem->boundingRect().width(), 0);
    setFlag(QGraphicsItem::ItemIsSelectable);
    CTopLevelGraphicsItem::setBoundingRect(QRectF(0, 0, 100, 18));
}

void CTopLevelGraphicsItem::setBoundingRect(QRectF const& a_rect)
{
    CContactListGraphicsItem::setBoundingRect(a_rect);
    qreal const arrow = m_arrowItem->boundingRect().width();
    // The arrow's rectangle is in its own coordinates, so turning it does not alter the caption's
    // width: an arrow 15 wide leaves 85 of 100.
    captionItem()->setBoundingRect(QRectF(0, 0, a_rect.width() - arrow, a_rect.height()));
}

void CTopLevelGraphicsItem::setExpanded(bool a_value)
{
    if (a_value == isExpanded())
        return;
    CContactListGraphicsItem::setExpanded(a_value);
    m_arrowAnimation->clear();
    if (a_value) {
        m_arrowAnimation->setRotationAt(0, 0);
        m_arrowAnimation->setRotationAt(1, kTopLevelArrowTurn);
        // With no translation at step 0 it starts from zero, so step 0.5 gives 45 degrees and a
        // shift of -7.5.
        m_arrowAnimation->setTranslationAt(1, kTopLevelArrowShift.x(), kTopLevelArrowShift.y());
        // The count is kept, so that collapsing can start the pulse again.
        setPulse(false);
    } else {
        m_arrowAnimation->setRotationAt(0, kTopLevelArrowTurn);
        m_arrowAnimation->setTranslationAt(0, kTopLevelArrowShift.x(), kTopLevelArrowShift.y());
        m_arrowAnimation->setTranslationAt(1, 0, 0);
        m_arrowAnimation->setRotationAt(1, 0);
        if (m_newMessagesCount > 0)
            setPulse(true);
    }
    // A running time line keeps its position and takes the new steps from there.
    if (timeLine()->state() != QTimeLine::Running)
        timeLine()->start();
}

// Calls are counted: after two with true and one with false the count is 1 and a collapsed header
// goes on pulsing. Surplus calls with false stop at 0.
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

void CTopLevelGraphicsItem::mousePressEvent(QGraphicsSceneMouseEvent* a_event)
{
    CContactListGraphicsItem::mousePressEvent(a_event);
    // Qt sends the release to the item that accepted the press, and the default handler may ignore
    // a button other than the left.
    a_event->accept();
}

void CTopLevelGraphicsItem::mouseReleaseEvent(QGraphicsSceneMouseEvent* a_event)
{
    if (a_event->button() == Qt::LeftButton) {
        // Toggled first, so that the signal carries the new state; other buttons only report the
        // click.
        setExpanded(!isExpanded());
        emit expanded(item(), isExpanded());
    }
    emit clicked(item());
}

} // namespace NContactList
