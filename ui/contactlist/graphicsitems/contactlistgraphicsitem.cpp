/*
 * Provides what the rows of the contact tree share: outline painting, a caption that can be edited
 * in place, movement, a pulse for new messages and mouse signals. To keep thousands of entries
 * cheap, the caption item of a parked entry and the animation objects of every entry are created
 * only on first need, and the read-only queries never create them. An arranging time line can be
 * shared between entries; each one listens to it only while visible and in possession of a move
 * animation. User actions go out as signals, and to the model as well when reportsToModel() says
 * so.
 */
#include "contactlistgraphicsitem.h"

#include "items/item.h"
#include "model.h"
#include "roundrect.h"
#include "zylgraphicssimpletextitem.h"
#include "zylgraphicstextitem.h"

#include <weftline/reference/asserter.h>

#include <QBrush>
#include <QCoreApplication>
#include <QGraphicsItemAnimation>
#include <QGraphicsScene>
#include <QPainter>
#include <QPen>
#include <QStyleOptionGraphicsItem>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimeLine>

#include <iterator>

#include <utility>

namespace NContactList {

namespace {
constexpr int kGraphicsItemAnimationMs = 250;
constexpr int kGraphicsItemPulseMs = 3000;
constexpr int kGraphicsItemFrames = 50;
constexpr int kGraphicsItemRadius = 7;
QColor const kGraphicsItemSelection(255, 229, 209);

// The pulse: the caption fades and comes back in the first 40 % of each
// loop, at its size: a stretched caption read as a growing font and ran
// into its neighbours.
struct PulseStep
{
    qreal step;
    qreal opacity;
};
// The steps must start at 0 and rise strictly, because pulseOpacity() divides by the distance
// between neighbours. At 3000 ms a loop, the flicker takes 1200 ms and the caption then rests at
// full opacity.
PulseStep const kGraphicsItemPulse[]
    = { { 0, 1 }, { 0.2, 0.25 }, { 0.25, 1 }, { 0.3, 0.5 }, { 0.35, 0.9 }, { 0.4, 1 }, { 1, 1 } };

// The caption's opacity at a step of the loop, between its key frames.
qreal pulseOpacity(qreal a_step)
{
    for (int i = 1; i < int(std::size(kGraphicsItemPulse)); ++i) {
        PulseStep const& from = kGraphicsItemPulse[i - 1];
        PulseStep const& to = kGraphicsItemPulse[i];
        // The first key frame at or after the step closes the segment. Step 0.1 lies halfway
        // between 0 and 0.2, so the result is 1 + (0.25 - 1) * 0.1 / 0.2 = 0.625.
        if (a_step <= to.step)
            return from.opacity + (to.opacity - from.opacity) * (a_step - from.step) / (to.step - from.step);
    }
    return 1;
}

// The rectangle is cut to whole pixels, so a width of 100.7 is drawn as 100.
QPainterPath graphicsItemOutline(QRectF const& a_rect)
{
    return cachedSelectRoundRect(
        int(a_rect.x()), int(a_rect.y()), int(a_rect.width()), int(a_rect.height()), kGraphicsItemRadius, 1);
}
} // namespace

// The plate is just a flag with an owner, not a scene item: paint() of the owning entry draws it,
// so each change has to ask that entry for a repaint.
CItemPlate::CItemPlate(QGraphicsItem* a_owner)
    : m_owner(a_owner)
    , m_visible(false)
{
}

void CItemPlate::setVisible(bool a_visible)
{
    if (a_visible == m_visible)
        return;
    m_visible = a_visible;
    m_owner->update();
}

// The parent owns the result. It runs for 250 ms, and its valueChanged signal delivers the step
// between 0 and 1 that animations take.
QTimeLine* makeItemTimeLine(QObject* a_parent)
{
    auto* const timeLine = new QTimeLine(kGraphicsItemAnimationMs, a_parent);
    timeLine->setFrameRange(0, kGraphicsItemFrames);
    return timeLine;
}

// A parked entry is not put on the scene and gets no caption item; its caption text, font,
// position and rectangle wait in m_captionLook until captionItem() is called.
CContactListGraphicsItem::CContactListGraphicsItem(CItem* a_item, bool a_parked)
    : m_item(a_item)
    , m_parked(a_parked)
    , m_expanded(false)
    , m_boundingRect(0, 0, 100, 18)
    , m_captionItem(a_parked ? nullptr : new CZylGraphicsSimpleTextItem(this))
    , m_captionEditItem(nullptr)
    , m_arrangeTimeLine(nullptr)
    , m_background(this)
{
    setAcceptHoverEvents(true);
    if (!m_parked)
        m_item->model()->scene()->addItem(this);
}

// An entry also counts as placed when the topmost entry above it is parked, since the whole branch
// is then off the scene on purpose. An entry without a scene under any other root is not placed.
bool CContactListGraphicsItem::isPlaced() const
{
    if (scene() || m_parked)
        return true;
    auto const* const entry = dynamic_cast<CContactListGraphicsItem const*>(topLevelItem());
    return entry && entry->m_parked;
}

CContactListGraphicsItem::~CContactListGraphicsItem()
{
    // The item is still called here, so it must outlive its entry.
    m_item->clearGraphicsItem();
}

void CContactListGraphicsItem::paint(QPainter* a_painter, QStyleOptionGraphicsItem const* a_option, QWidget*)
{
    bool const selected = a_option->state & QStyle::State_Selected;
    // With neither selection nor plate there is nothing to draw: the caption and the other parts
    // are child items and paint themselves.
    if (!selected && !m_background.isVisible())
        return;
    QPainterPath const outline = graphicsItemOutline(m_boundingRect);
    if (selected) {
        a_painter->setPen(QPen(kGraphicsItemSelection, 1));
        a_painter->setBrush(kGraphicsItemSelection);
        a_painter->drawPath(outline);
    }
    // The plate lies over the selection, under every part of the entry.
    if (m_background.isVisible()) {
        a_painter->setPen(QPen(Qt::white, 1));
        a_painter->setBrush(Qt::white);
        a_painter->drawPath(outline);
    }
}

QRectF CContactListGraphicsItem::boundingRect() const
{
    return m_boundingRect;
}

void CContactListGraphicsItem::setBoundingRect(QRectF const& a_rect)
{
    // Every arrange sizes every entry again; most keep their size.
    if (a_rect == m_boundingRect)
        return;
    // Qt has to hear of the change while boundingRect() still returns the old value, or the scene
    // would not repaint the area being left.
    prepareGeometryChange();
    m_boundingRect = a_rect;
}

void CContactListGraphicsItem::setExpanded(bool a_value)
{
    m_expanded = a_value;
}

// The same text is not set twice on the caption item, as repeated refreshes often bring no change.
void CContactListGraphicsItem::setCaption(QString const& a_caption)
{
    if (!m_captionItem)
        m_captionLook.text = a_caption;
    else if (a_caption != m_captionItem->fullText())
        m_captionItem->setText(a_caption);
}

QString CContactListGraphicsItem::caption() const
{
    return m_captionItem ? m_captionItem->fullText() : m_captionLook.text;
}

// Creates the item on first call and moves the stored look into it. Code that only needs to read
// or set the look should use the caption...() methods, which work without creating an item.
CZylGraphicsSimpleTextItem* CContactListGraphicsItem::captionItem()
{
    if (m_captionItem)
        return m_captionItem;
    m_captionItem = new CZylGraphicsSimpleTextItem(this);
    // Below the entry's other parts, as when the entry makes it at once.
    for (QGraphicsItem* const sibling : childItems()) {
        // childItems() comes in stacking order, so the first sibling with the same z value is the
        // lowest one. stackBefore() has an effect only between items of equal z value.
        if (sibling != m_captionItem && sibling->zValue() == m_captionItem->zValue()) {
            m_captionItem->stackBefore(sibling);
            break;
        }
    }
    // Emptying the stored look leaves the item as the single source from here on.
    CaptionLook const look = std::exchange(m_captionLook, CaptionLook());
    m_captionItem->setText(look.text);
    m_captionItem->setFont(look.font);
    m_captionItem->setPos(look.pos);
    m_captionItem->setBoundingRect(look.rect);
    return m_captionItem;
}

QFont CContactListGraphicsItem::captionFont() const
{
    return m_captionItem ? m_captionItem->font() : m_captionLook.font;
}

void CContactListGraphicsItem::setCaptionFont(QFont const& a_font)
{
    if (m_captionItem)
        m_captionItem->setFont(a_font);
    else
        m_captionLook.font = a_font;
}

void CContactListGraphicsItem::setCaptionPos(QPointF const& a_pos)
{
    if (m_captionItem)
        m_captionItem->setPos(a_pos);
    else
        m_captionLook.pos = a_pos;
}

void CContactListGraphicsItem::setCaptionRect(QRectF const& a_rect)
{
    if (m_captionItem)
        m_captionItem->setBoundingRect(a_rect);
    else
        m_captionLook.rect = a_rect;
}

// The old connection has to go before the pointer changes: bindArrangeStep(true) does nothing
// while a handle is held, so the entry would stay tied to the former time line.
void CContactListGraphicsItem::setTimeLine(QTimeLine* a_timeLine)
{
    bindArrangeStep(false);
    m_arrangeTimeLine = a_timeLine;
    bindArrangeStep(isVisible());
}

// Connects only when a time line and a move animation both exist, and does nothing if already in
// the wanted state. Whichever of the two arrives last, setTimeLine() or moveAnimation() calls
// again and completes the connection.
void CContactListGraphicsItem::bindArrangeStep(bool a_bound)
{
    // Through the connection's handle: looking a connection up among
    // thousands on the same signal would make each filter pass quadratic.
    Motion const& current = motionOrNone();
    if (a_bound && !current.arrangeStep && m_arrangeTimeLine && current.move) {
        motion().arrangeStep
            = connect(m_arrangeTimeLine, &QTimeLine::valueChanged, current.move, &QGraphicsItemAnimation::setStep);
    } else if (!a_bound && current.arrangeStep) {
        disconnect(m_motion->arrangeStep);
        m_motion->arrangeStep = QMetaObject::Connection();
    }
}

QVariant CContactListGraphicsItem::itemChange(GraphicsItemChange a_change, QVariant const& a_value)
{
    // A hidden entry is cut off from the time line, so each tick costs only the visible ones. The
    // value passed in is the new visibility.
    if (a_change == ItemVisibleHasChanged)
        bindArrangeStep(a_value.toBool());
    return QGraphicsItem::itemChange(a_change, a_value);
}

// The entry's own time line, separate from the one given to setTimeLine(). It is made on first
// use, and timeLineMade() is called that one time.
QTimeLine* CContactListGraphicsItem::timeLine()
{
    QTimeLine*& own = motion().timeLine;
    if (!own) {
        own = makeItemTimeLine(this);
        timeLineMade(own);
    }
    return own;
}

// Asks without creating: an entry that never had its own time line is reported as not running.
QTimeLine::State CContactListGraphicsItem::timeLineState() const
{
    QTimeLine const* const own = motionOrNone().timeLine;
    return own ? own->state() : QTimeLine::NotRunning;
}

void CContactListGraphicsItem::timeLineMade(QTimeLine*) { }

QGraphicsItemAnimation* CContactListGraphicsItem::moveAnimation()
{
    if (!motionOrNone().move) {
        motion().move = new QGraphicsItemAnimation(this);
        m_motion->move->setItem(this);
        // setTimeLine() may have come earlier and found no animation to connect, so the connection
        // is tried again now.
        bindArrangeStep(isVisible());
    }
    return m_motion->move;
}

// A move is pending if the two ends differ or if the end is not where the entry stands. From (0,
// 0) to (0, 0) with the entry at (0, 20) still counts; with the entry at (0, 0) it does not. The
// same test is made for scaling, and an animation without key frames counts for neither.
bool CContactListGraphicsItem::hasPendingMove() const
{
    QGraphicsItemAnimation const* const animation = motionOrNone().move;
    if (!animation)
        return false;
    bool const moves = !animation->posList().isEmpty()
        && (animation->posAt(0.0) != animation->posAt(1.0) || animation->posAt(1.0) != pos());
    bool const scales = !animation->scaleList().isEmpty()
        && (animation->transformAt(0.0) != animation->transformAt(1.0) || animation->transformAt(1.0) != transform());
    return moves || scales;
}

void CContactListGraphicsItem::clearItemAnimation()
{
    if (QGraphicsItemAnimation* const move = motionOrNone().move)
        move->clear();
}

void CContactListGraphicsItem::setVisible(bool a_visible)
{
    QGraphicsItem::setVisible(a_visible);
}

void CContactListGraphicsItem::setNewMessage(bool a_value)
{
    setPulse(a_value);
}

// No separate flag is kept: the running pulse is itself the sign of new messages.
bool CContactListGraphicsItem::hasNewMessages() const
{
    QTimeLine const* const pulse = motionOrNone().pulse;
    return pulse && pulse->state() == QTimeLine::Running;
}

void CContactListGraphicsItem::setPulse(bool a_running)
{
    if (a_running && !motionOrNone().pulse) {
        auto* const pulse = new QTimeLine(kGraphicsItemPulseMs, this);
        pulse->setFrameRange(0, kGraphicsItemFrames);
        // A loop count of 0 repeats without end. The linear curve keeps the steps in proportion to
        // time, while the default easing would shift the key frames.
        pulse->setLoopCount(0);
        pulse->setEasingCurve(QEasingCurve::Linear);
        QObject::connect(pulse, &QTimeLine::valueChanged, this,
            [this](qreal a_step) { captionItem()->setOpacity(pulseOpacity(a_step)); });
        motion().pulse = pulse;
    }
    if (QTimeLine* const pulse = motionOrNone().pulse) {
        // Stopped first in both cases, because a running QTimeLine refuses to start; the pulse
        // then begins again from the first key frame.
        pulse->stop();
        if (a_running)
            pulse->start();
    }
    // A pulse can be stopped in mid-fade, so full opacity is put back here, without creating a
    // caption item just for that.
    if (!a_running && m_captionItem && m_captionItem->opacity() < 1)
        m_captionItem->setOpacity(1);
}

void CContactListGraphicsItem::startEditCaption()
{
    // A second request during an edit is ignored, which keeps the text typed so far.
    if (m_captionEditItem)
        return;
    // Called for its side effect: an entry whose caption was only stored gets its item here, and
    // the lines below use it directly.
    captionItem();
    m_captionEditItem = new CZylGraphicsTextItem;
    m_captionEditItem->setParentItem(this);
    m_captionEditItem->setPos(m_captionItem->pos());
    m_captionEditItem->setFont(m_captionItem->font());
    m_captionItem->hide();
    // Queued because the slot deletes the editor that sends the signal; a direct call would
    // destroy it while it is still emitting.
    ZYL_ASSERT(connect(m_captionEditItem, &CZylGraphicsTextItem::itemTextChanged, this,
        &CContactListGraphicsItem::onCaptionItemTextChanged, Qt::QueuedConnection));
    m_captionEditItem->setPlainText(m_captionItem->fullText());
    m_captionEditItem->setTextInteractionFlags(Qt::TextEditorInteraction);
    m_captionEditItem->setFocus(Qt::OtherFocusReason);
    QTextCursor cursor = m_captionEditItem->textCursor();
    // Puts the cursor after the first character. The count includes the closing paragraph mark, so
    // "Anna" gives min(1, 4) = 1 and an empty caption min(1, 0) = 0.
    cursor.setPosition(qMin(1, m_captionEditItem->document()->characterCount() - 1));
    m_captionEditItem->setTextCursor(cursor);
}

void CContactListGraphicsItem::onCaptionItemTextChanged(QString a_newText)
{
    delete m_captionEditItem;
    m_captionEditItem = nullptr;
    m_captionItem->show();
    // An unchanged text ends the edit with no signal. Otherwise a "renaming" note stands in the
    // caption until setCaption() brings another text.
    if (a_newText == m_captionItem->fullText())
        return;
    m_captionItem->setText(QCoreApplication::translate("QObject", "Переименовываем..."));
    emit itemCaptionChanged(m_item, a_newText);
    if (reportsToModel()) {
        CModel* const model = m_item->model();
        CItem* const item = m_item;
        // Queued, so this handler has returned before the model acts. The call captures the model
        // and the item instead of the entry, and Qt drops it if the model is destroyed first.
        QMetaObject::invokeMethod(
            model, [model, item, a_newText] { model->onItemCaptionChangedByUser(item, a_newText); },
            Qt::QueuedConnection);
    }
}

// As in the other handlers, the signal goes out first and the model is called after it.
void CContactListGraphicsItem::contextMenuEvent(QGraphicsSceneContextMenuEvent* a_event)
{
    emit contextMenuRequested(m_item, a_event);
    if (reportsToModel())
        m_item->model()->showMenuForItem(m_item, a_event);
}

void CContactListGraphicsItem::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* a_event)
{
    QGraphicsItem::mouseDoubleClickEvent(a_event);
    emit doubleClicked(m_item);
    if (reportsToModel())
        m_item->model()->onItemDoubleClickedByUser(m_item);
}

// On an entry that accepts presses, a double click yields clicked, doubleClicked and clicked
// again, since Qt sends a release after each press.
void CContactListGraphicsItem::mouseReleaseEvent(QGraphicsSceneMouseEvent* a_event)
{
    QGraphicsItem::mouseReleaseEvent(a_event);
    emit clicked(m_item);
    if (reportsToModel())
        m_item->model()->onItemClickedByUser(m_item);
}

void CContactListGraphicsItem::hoverEnterEvent(QGraphicsSceneHoverEvent* a_event)
{
    QGraphicsItem::hoverEnterEvent(a_event);
    emit hoverEnter(m_item);
}

// With false, the handlers above only emit their signals and the calls into the model are skipped.
bool CContactListGraphicsItem::reportsToModel() const
{
    return false;
}

} // namespace NContactList
