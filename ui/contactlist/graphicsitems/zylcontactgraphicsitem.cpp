/*
 * Shows one contact entry in a graphics scene and animates its parts, in a brief or a full form
 * measured by two constant tables. Setters keep the state first and then update the child items
 * that exist, so an entry without them can catch up in makeSceneItems(). arrange() computes the
 * height from the header, the contacts and the merge link, and setBoundingRect() passes the width
 * on to the parts. Shakes, avatar drops and status slides share the entry's own time line, whose
 * end leads to onAnimationStop(); the link bounces on the model's. Expanding makes the merge link,
 * and collapsing ends a running merge.
 */
#include "zylcontactgraphicsitem.h"

#include "contactgraphicsitem.h"
#include "items/zylcontactitem.h"
#include "model.h"
#include "roundrect.h"
#include "zylgraphicssimpletextitem.h"
#include "zylgraphicstextitem.h"

#include <weftline/application/monotonic_clock.h>
#include <weftline/reference/asserter.h>
#include <zyl/zylutils/filelist.h>

#include <QApplication>
#include <QBrush>
#include <QCursor>
#include <QFontMetrics>
#include <QGraphicsItemAnimation>
#include <QGraphicsPixmapItem>
#include <QGraphicsRectItem>
#include <QGraphicsSceneDragDropEvent>
#include <QGraphicsSceneMouseEvent>
#include <QHash>
#include <QLinearGradient>
#include <QPainter>
#include <QPen>
#include <QPixmapCache>
#include <QTimeLine>

#include <utility>

namespace NContactList {

namespace {
QColor const kZylContactGraphicsUnknownStatus(135, 134, 133);
QColor const kZylContactGraphicsLink(0, 0, 255);
QPen const kZylContactGraphicsFramePen(Qt::white, 2);
QColor const kZylContactGraphicsStatusText(100, 100, 100);
// sinceLastAnimation() turns true only after more than this time. The count begins at
// construction, so a new entry does not slide its user status in during its first eight seconds.
constexpr std::chrono::seconds kZylContactGraphicsQuietTime { 8 };
constexpr int kZylContactGraphicsHintMs = 1000;
constexpr int kZylContactGraphicsCaptionPixels = 11;
constexpr int kZylContactGraphicsStatusTextPixels = 10;
constexpr int kZylContactGraphicsAvatarFit = 36;
constexpr int kZylContactGraphicsContactGap = 3;
constexpr int kZylContactGraphicsContactsMargin = 4;
QPointF const kZylContactGraphicsAvatarPos(5, 7);
QPointF const kZylContactGraphicsFramePos(4, 6);
constexpr int kZylContactGraphicsEmptyFrame = 37;
// The drop starts 17 below the resting y of 7. Squeezed to a tenth, a picture 36 high covers 24 to
// 27.6 there, about the middle of its final place, and opens from it.
QPointF const kZylContactGraphicsAvatarDrop(5, 24);

// The two forms of the entry.
struct ZylContactForm
{
    int headerHeight;
    QPointF statusPos;
    QRectF statusRect;
    QPointF captionPos;
    int captionWeight;
    int pictureSize;
};
// The columns must not overlap: an avatar 36 wide at x 5 ends at 41, the bar covers 45 to 50 and
// the caption starts at 56. The bar's 7 to 42 also stays inside the header of 48.
ZylContactForm const kZylContactFull { 48, { 45, 7 }, { 0, 0, 5, 35 }, { 56, 8 }, 75, 16 };
// Here the user status picture takes the avatar's column: 14 wide at x 4 it ends at 18, before the
// bar at 21 and the caption at 31.
ZylContactForm const kZylContactBrief { 18, { 21, 2 }, { 0, 0, 3, 14 }, { 31, 1 }, 50, 14 };

// Horizontal offsets of a shake over the steps of its time line.
struct ShakeStep
{
    qreal step;
    qreal offset;
};
// The first and last offsets must stay 0, so that the part ends exactly on its base. A caption
// based at x 56 passes 52 at half time, then 60, 54 and 58, and rests at 56.
ShakeStep const kZylContactShake[] = { { 0, 0 }, { 0.5, -4 }, { 0.8, 4 }, { 0.9, -2 }, { 0.95, 2 }, { 1, 0 } };
// The merge link bounces vertically on the arrange time line.
ShakeStep const kZylContactBounce[] = { { 0, 0 }, { 0.5, -4 }, { 0.8, 4 }, { 0.9, -2 }, { 0.95, 2 }, { 1, 0 } };
constexpr qreal kZylContactBottomX = 4;
// This space stays free to the right of the presence picture, between it and the entry's edge.
constexpr qreal kPresenceMargin = 4;

// The caption's font of one weight and the height of its line, measured
// once for each application font: every entry of thousands asks for them.
struct ZylContactCaptionFace
{
    QFont font;
    int height;
};

// The returned reference points into the static hash, which a change of the application font
// clears, so callers use it at once and do not keep it.
ZylContactCaptionFace const& zylContactCaptionFace(int a_weight)
{
    static QFont measuredFor;
    static QHash<int, ZylContactCaptionFace> faces;
    QFont const application = QApplication::font();
    // The faces derive from the application font, so a new one makes all of them stale, not just
    // the weight asked for.
    if (application != measuredFor) {
        measuredFor = application;
        faces.clear();
    }
    auto found = faces.find(a_weight);
    if (found == faces.end()) {
        QFont font = application;
        font.setPixelSize(kZylContactGraphicsCaptionPixels);
        font.setWeight(a_weight);
        // The height comes from a fixed sample instead of the caption, so that one measurement
        // serves all entries of the weight.
        found = faces.insert(a_weight, { font, QFontMetrics(font).boundingRect(QStringLiteral("123")).height() });
    }
    return *found;
}

QPainterPath zylContactEmptyFrame()
{
    return cachedSelectRoundRect(0, 0, kZylContactGraphicsEmptyFrame, kZylContactGraphicsEmptyFrame, 2, 1);
}

QPixmap zylContactScaled(QPixmap const& a_pixmap, int a_size)
{
    // The result is a square whatever the source's shape: 32 by 16 becomes 16 by 16 for size 16.
    // The layout can therefore count on the width of a status picture.
    return a_pixmap.scaled(a_size, a_size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// The avatar as the entry shows it, scaled once for every entry that shows
// the same picture: most show the default avatar.
QPixmap zylContactAvatarPicture(QPixmap const& a_pixmap)
{
    // Copies of a pixmap share their cache key, so entries given the same picture meet in one
    // cache slot, while a modified pixmap gets a new key and is scaled afresh.
    QString const key = QStringLiteral("zyl-avatar-%1").arg(a_pixmap.cacheKey());
    QPixmap picture;
    // The pixmap cache may evict an entry at any time, so a miss is normal here and only costs
    // another scaling.
    if (QPixmapCache::find(key, &picture))
        return picture;
    // The longer side becomes 36 and the ratio stays: 72 by 36 turns into 36 by 18. setAvatar()
    // fits the frame to that size.
    picture = a_pixmap.scaled(
        kZylContactGraphicsAvatarFit, kZylContactGraphicsAvatarFit, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QPixmapCache::insert(key, picture);
    return picture;
}
} // namespace

CZylContactGraphicsItem::CZylContactGraphicsItem(CZylContactItem* a_item)
    : CContactListGraphicsItem(a_item, a_item->model()->isSceneWindowed())
    , m_statusPicItem(nullptr)
    , m_statusTextItem(nullptr)
    , m_brief(true)
    , m_viewChangePending(false)
    , m_merging(false)
    , m_captionHeight(0)
    , m_lastAnimationTime(timeSeam::monotonicNow())
{
    setFlag(QGraphicsItem::ItemIsSelectable);
    setAcceptDrops(true);
    QGraphicsItem::setVisible(false);
    // The entry waits a full header's height above the origin, at y -48, until it is given a
    // place.
    setPos(0, -kZylContactFull.headerHeight);
    if (!isParked())
        makeSceneItems();
    // This sets the caption's height, which is 0 until here, and applies the brief form's font and
    // places.
    applyGeometry();
}

void CZylContactGraphicsItem::makeSceneItems()
{
    // This stands before the guard, so the caption item is asked for even when the bar already
    // exists.
    captionItem();
    if (hasSceneItems())
        return;
    // The presence picture may have been set while the entry was parked, so the block can exist
    // already without any items in it. That is why hasSceneItems() looks at the bar and not at the
    // block alone.
    SceneParts& parts = sceneParts();
    parts.status = new QGraphicsRectItem(this);
    parts.presence = new QGraphicsPixmapItem(this);
    paintStatusBar();
    placeStatusBar();
    parts.presence->setPixmap(parts.presencePicture);
    // Only now is there a presence item to move, so the caption line is measured again to place
    // it.
    sizeCaption(boundingRect().width());
}

// Placing is separate from painting, since a change of form moves the bar but leaves its colours
// alone. Without a bar this does nothing, and makeSceneItems() places it later.
void CZylContactGraphicsItem::placeStatusBar()
{
    QGraphicsRectItem* const bar = scenePartsOrNone().status;
    if (!bar)
        return;
    ZylContactForm const& form = m_brief ? kZylContactBrief : kZylContactFull;
    bar->setRect(form.statusRect);
    bar->setPos(form.statusPos);
}

QGraphicsRectItem* CZylContactGraphicsItem::statusItem()
{
    makeSceneItems();
    return scenePartsOrNone().status;
}

// The bar must exist: this does not test for it, so callers check first or have just made it.
void CZylContactGraphicsItem::paintStatusBar()
{
    QGraphicsRectItem* const bar = scenePartsOrNone().status;
    bar->setToolTip(m_statusToolTip);
    bar->setPen(QPen(statusColor()));
    // Without a first status the brush stays untouched, which leaves only the outline in the
    // unknown status's colour.
    if (!m_statusColor.isValid())
        return;
    // The gradient runs over 10 units while the bar is narrower, so the bar never reaches white:
    // at its right edge the full bar, 5 wide, is halfway there and the brief one, 3 wide, at 30
    // percent.
    QLinearGradient gradient(QPointF(0, 10), QPointF(10, 10));
    gradient.setColorAt(0, m_statusColor);
    gradient.setColorAt(1, Qt::white);
    bar->setBrush(gradient);
}

void CZylContactGraphicsItem::paint(QPainter* a_painter, QStyleOptionGraphicsItem const* a_option, QWidget* a_widget)
{
    CContactListGraphicsItem::paint(a_painter, a_option, a_widget);
    // Once the frame item exists it draws the frame; painting here as well would leave the empty
    // square visible under the frame of a smaller avatar.
    if (m_brief || scenePartsOrNone().avatarFrame)
        return;
    a_painter->setPen(kZylContactGraphicsFramePen);
    a_painter->setBrush(Qt::NoBrush);
    // The path is built at the origin, so it is moved to the very position the frame item gets.
    // The frame does not jump when the item takes over.
    a_painter->drawPath(zylContactEmptyFrame().translated(kZylContactGraphicsFramePos));
}

QGraphicsPixmapItem* CZylContactGraphicsItem::avatarItem()
{
    makeAvatarItems();
    return scenePartsOrNone().avatar;
}

void CZylContactGraphicsItem::makeAvatarItems()
{
    if (scenePartsOrNone().avatar)
        return;
    SceneParts& parts = sceneParts();
    parts.avatarFrame = new QGraphicsPathItem(this);
    parts.avatarFrame->setPen(kZylContactGraphicsFramePen);
    // The frame lies above the avatar, whose z value is 3, so its stroke covers the picture's
    // edges.
    parts.avatarFrame->setZValue(5);
    parts.avatarFrame->setPos(kZylContactGraphicsFramePos);
    parts.avatarFrame->setPath(zylContactEmptyFrame());
    parts.avatarFrame->setVisible(!m_brief);
    parts.avatar = new QGraphicsPixmapItem(this);
    parts.avatar->setPos(kZylContactGraphicsAvatarPos);
    parts.avatar->setZValue(3);
    parts.avatar->setVisible(!m_brief && isVisible());
    // The entry has to be repainted, because paint() leaves out its own frame from now on.
    update();
}

CZylContactItem* CZylContactGraphicsItem::zylContactItem() const
{
    return item()->asZylContactItem();
}

int CZylContactGraphicsItem::headerHeight() const
{
    return headerHeightOf(m_brief);
}

int CZylContactGraphicsItem::headerHeightOf(bool a_brief)
{
    return (a_brief ? kZylContactBrief : kZylContactFull).headerHeight;
}

// Each row takes the first contact's maximum height plus the gap, and the margin comes once. Two
// contacts of height 20 give (20 + 3) * 2 + 4 = 50. The test for an empty list also guards
// first().
int CZylContactGraphicsItem::contactsHeight() const
{
    if (!isExpanded() || m_contacts.isEmpty())
        return kZylContactGraphicsContactsMargin;
    int const height = m_contacts.first()->itemMaximumHeight();
    return (height + kZylContactGraphicsContactGap) * m_contacts.size() + kZylContactGraphicsContactsMargin;
}

// At most one of the two links exists at a time, since onMergedClick() drops the first before it
// makes the second.
int CZylContactGraphicsItem::bottomHeight() const
{
    if (CZylGraphicsTextItem* const link = mergeWithItem())
        return int(link->boundingRect().height());
    if (CZylGraphicsTextItem* const link = finishMergeWithItem())
        return int(link->boundingRect().height());
    return 0;
}

// A collapsed entry is its header alone, without the contacts' margin. Expanded in the full form,
// with contacts taking 50 and a link of 18, it is 48 + 50 + 18 = 116 high.
int CZylContactGraphicsItem::totalHeight() const
{
    return headerHeight() + (isExpanded() ? contactsHeight() + bottomHeight() : 0);
}

void CZylContactGraphicsItem::arrange(int a_width)
{
    if (isExpanded()) {
        layoutContacts();
        CZylGraphicsTextItem* const bottom = mergeWithItem() ? mergeWithItem() : finishMergeWithItem();
        QGraphicsItemAnimation* const bounce = occasionalOrNone().bottom;
        if (bounce && bottom) {
            // The link rests directly below the contacts, so y0 uses the same two heights that
            // totalHeight() adds up. In the example of 48 and 50 it is 98.
            qreal const y0 = headerHeight() + contactsHeight();
            zylContactItem()->model()->noteAnimated(zylContactItem());
            bounce->clear();
            for (ShakeStep const& step : kZylContactBounce)
                bounce->setPosAt(step.step, QPointF(kZylContactBottomX, y0 + step.offset));
            // While the time line runs, the animation moves the link, and setting the position
            // here would make it jump. Otherwise nothing else would bring it to its place.
            if (!bounce->timeLine() || bounce->timeLine()->state() != QTimeLine::Running)
                bottom->setPos(kZylContactBottomX, y0);
        }
    }
    int const width = a_width == -1 ? int(boundingRect().width()) : a_width;
    // The height is taken after the links and contacts are known. This call also gives the
    // contacts the new width, as layoutContacts() still worked with the old one.
    setBoundingRect(QRectF(0, 0, width, totalHeight()));
    // layoutContacts() shows every contact, so the visibility is settled again from the entry's
    // own state.
    setVisible(isVisible());
}

void CZylContactGraphicsItem::layoutContacts()
{
    if (!isExpanded()) {
        for (CContactGraphicsItem* const contact : std::as_const(m_contacts))
            contact->QGraphicsItem::setVisible(false);
        return;
    }
    int index = 0;
    for (CContactGraphicsItem* const contact : std::as_const(m_contacts)) {
        int const height = m_contacts.first()->itemMaximumHeight();
        contact->setBoundingRect(QRectF(0, 0, boundingRect().width() - 4, height));
        // Rows follow each other at the pitch that contactsHeight() counts with. In the full form,
        // with rows of 20, the second contact lies at 48 + 1 * (20 + 3) = 71.
        QPointF const target(4, headerHeight() + index * (height + kZylContactGraphicsContactGap));
        contact->makeAnimatePath(target);
        QTimeLine const* const arrangeLine = contact->arrangeTimeLine();
        // A running arrange line moves the contact along the path just made; only an idle one
        // needs the target set directly.
        if (!arrangeLine || arrangeLine->state() != QTimeLine::Running)
            contact->setPos(target);
        contact->QGraphicsItem::setVisible(true);
        ++index;
    }
}

void CZylContactGraphicsItem::setBoundingRect(QRectF const& a_rect)
{
    // The base must take the rectangle first, because sizeStatusText() reads the width back from
    // boundingRect().
    CContactListGraphicsItem::setBoundingRect(a_rect);
    sizeCaption(a_rect.width());
    if (!m_brief)
        sizeStatusText();
    if (!m_contacts.isEmpty()) {
        int const height = m_contacts.first()->itemMaximumHeight();
        for (CContactGraphicsItem* const contact : std::as_const(m_contacts))
            contact->setBoundingRect(QRectF(0, 0, a_rect.width() - 4, height));
    }
    for (CZylGraphicsTextItem* const link : { mergeWithItem(), finishMergeWithItem() }) {
        // Only the width follows the entry. The link keeps its own height, which bottomHeight()
        // reads.
        if (link)
            link->setBoundingRect(QRectF(0, 0, a_rect.width(), link->boundingRect().height()));
    }
}

// The caption ends where the presence picture begins.
void CZylContactGraphicsItem::sizeCaption(qreal a_width)
{
    ZylContactForm const& form = m_brief ? kZylContactBrief : kZylContactFull;
    SceneParts const& parts = scenePartsOrNone();
    qreal const picture = parts.presencePicture.isNull() ? 0 : parts.presencePicture.width() + kPresenceMargin;
    // In a full entry 200 wide with a picture of 16, the picture's share is 20 and the caption
    // gets 200 - 56 - 20 = 124, ending at x 180 where the picture starts. Without a picture it
    // reaches the edge with 144.
    setCaptionRect(QRectF(0, 0, a_width - form.captionPos.x() - picture, m_captionHeight));
    if (parts.presence)
        parts.presence->setPos(a_width - picture, form.captionPos.y());
}

void CZylContactGraphicsItem::setPresencePicture(QPixmap const& a_picture)
{
    // Null pixmaps share one cache key, so clearing a picture that was never set returns here and
    // makes no block for a parked entry.
    if (a_picture.cacheKey() == scenePartsOrNone().presencePicture.cacheKey())
        return;
    SceneParts& parts = sceneParts();
    parts.presencePicture = a_picture;
    if (parts.presence)
        parts.presence->setPixmap(a_picture);
    sizeCaption(boundingRect().width());
}

QPixmap CZylContactGraphicsItem::presencePicture() const
{
    return scenePartsOrNone().presencePicture;
}

void CZylContactGraphicsItem::sizeStatusText()
{
    if (!m_statusTextItem)
        return;
    qreal const picture = m_statusPicItem ? m_statusPicItem->pixmap().width() : 0;
    // The text starts at the caption's x and gives up the width of the picture before it: 200 - 56
    // - 16 = 128 in an entry 200 wide.
    m_statusTextItem->setBoundingRect(
        QRectF(0, 0, boundingRect().width() - kZylContactFull.captionPos.x() - picture, m_captionHeight));
}

// The order matters: the caption's height has to be set before setBoundingRect(), which sizes the
// caption and the status text with it. The final setVisible() hides or shows the parts that belong
// to the full form only.
void CZylContactGraphicsItem::applyGeometry()
{
    ZylContactForm const& form = m_brief ? kZylContactBrief : kZylContactFull;
    placeStatusBar();
    ZylContactCaptionFace const& face = zylContactCaptionFace(form.captionWeight);
    setCaptionFont(face.font);
    m_captionHeight = face.height;
    setCaptionPos(form.captionPos);
    // The caption's rectangle follows the form even when the size stays.
    setBoundingRect(boundingRect());
    setVisible(isVisible());
}

void CZylContactGraphicsItem::setExpanded(bool a_value)
{
    if (a_value) {
        // Opening an open entry, also one that merges, changes nothing.
        if (isExpanded())
            return;
        CContactListGraphicsItem::setExpanded(true);
        if (!mergeWithItem()) {
            Occasional& parts = occasional();
            parts.mergeWith = makeLink(QCoreApplication::translate("QObject", "Объединить с ..."));
            ZYL_ASSERT(connect(parts.mergeWith, &CZylGraphicsTextItem::mousePressSignal, this,
                &CZylContactGraphicsItem::onMergedClick));
            parts.bottom = new QGraphicsItemAnimation(this);
            parts.bottom->setItem(parts.mergeWith);
            // The bounce runs on the model's time line and not on the entry's own, so
            // runOwnTimeLine() leaves it out.
            parts.bottom->setTimeLine(zylContactItem()->model()->timeLine());
        }
        return;
    }
    CContactListGraphicsItem::setExpanded(false);
    if (m_occasional) {
        dropLink(m_occasional->mergeWith);
        dropLink(m_occasional->finishMergeWith);
        // The animation goes at once, while dropLink() leaves the links to the event loop.
        delete m_occasional->bottom;
        m_occasional->bottom = nullptr;
    }
    if (m_merging) {
        // The flag falls before the signal, so a receiver that collapses the entry again does not
        // finish the merge a second time.
        m_merging = false;
        emit mergeFinished(zylContactItem());
        CModel* const model = zylContactItem()->model();
        // The call is queued because a click on the link may still be on the stack. The lambda
        // holds only the model, so it does not depend on the entry living until then, and Qt
        // discards it if the model is destroyed first.
        QMetaObject::invokeMethod(
            model, [model] { model->finishMerging(); }, Qt::QueuedConnection);
    }
}

CZylGraphicsTextItem* CZylContactGraphicsItem::makeLink(QString const& a_text)
{
    auto* const link = new CZylGraphicsTextItem;
    QFont font = QApplication::font();
    font.setUnderline(true);
    link->setFont(font);
    link->setDefaultTextColor(kZylContactGraphicsLink);
    link->setPlainText(a_text);
    link->setParentItem(this);
    link->setCursor(Qt::PointingHandCursor);
    return link;
}

// The pointer comes by reference and is cleared at once, so that mergeWithItem() and
// finishMergeWithItem() stop reporting the link although its deletion is still to come. Hiding it
// keeps it from being seen meanwhile.
void CZylContactGraphicsItem::dropLink(CZylGraphicsTextItem*& a_link)
{
    if (!a_link)
        return;
    // The link may be handling the click that drops it.
    a_link->hide();
    a_link->deleteLater();
    a_link = nullptr;
}

void CZylContactGraphicsItem::onMergedClick(QGraphicsSceneMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || m_merging || !mergeWithItem())
        return;
    Occasional& parts = occasional();
    // The position is read before dropLink() clears the pointer, so the second link appears
    // exactly where the first one was.
    QPointF const position = parts.mergeWith->pos();
    dropLink(parts.mergeWith);
    parts.finishMergeWith = makeLink(QCoreApplication::translate("QObject", "Закончить"));
    parts.finishMergeWith->setPos(position);
    ZYL_ASSERT(connect(parts.finishMergeWith, &CZylGraphicsTextItem::mousePressSignal, this,
        &CZylContactGraphicsItem::onMergeFinishedClick));
    // The bounce must let go of the first link, which is about to be deleted, and move the new
    // one.
    if (parts.bottom)
        parts.bottom->setItem(parts.finishMergeWith);
    // The flag is set before the signal and the model's call, so that both already find
    // isMerging() true.
    m_merging = true;
    emit mergeStarted(zylContactItem());
    zylContactItem()->model()->startMerging(zylContactItem());
    setVisible(isVisible());
}

void CZylContactGraphicsItem::onMergeFinishedClick(QGraphicsSceneMouseEvent* a_event)
{
    // Collapsing is all that is needed: setExpanded() drops the link, emits mergeFinished() and
    // tells the model. A merge therefore ends the same way when the entry is closed by other
    // means.
    if (a_event->button() == Qt::LeftButton && m_merging)
        setExpanded(false);
}

void CZylContactGraphicsItem::onHintTimer() { }

void CZylContactGraphicsItem::timeLineMade(QTimeLine* a_timeLine)
{
    ZYL_ASSERT(connect(a_timeLine, &QTimeLine::finished, this, &CZylContactGraphicsItem::onAnimationStop));
}

QGraphicsItemAnimation* CZylContactGraphicsItem::makeOwnAnimation(QGraphicsItem* a_target)
{
    auto* const animation = new QGraphicsItemAnimation(this);
    animation->setItem(a_target);
    animation->setTimeLine(timeLine());
    return animation;
}

void CZylContactGraphicsItem::runOwnTimeLine()
{
    if (!isVisible()) {
        Occasional const& parts = occasionalOrNone();
        for (QGraphicsItemAnimation* const animation :
            { parts.status, parts.caption, parts.avatar, parts.userStatus }) {
            // Step 1 puts the part on the last point of its path, as if the time line had run
            // through.
            if (animation)
                animation->setStep(1);
        }
        return;
    }
    // A running line is not restarted, so that parts already moving do not jump back. An animation
    // added halfway joins at the current step.
    if (timeLineState() != QTimeLine::Running)
        timeLine()->start();
}

void CZylContactGraphicsItem::shake(
    QGraphicsItemAnimation* Occasional::*a_animation, QGraphicsItem* a_target, QPointF const& a_base)
{
    // Nobody sees a hidden entry shake: it takes the end state without an
    // animation of its own.
    if (!(occasionalOrNone().*a_animation) && !isVisible()) {
        a_target->setPos(a_base);
        runOwnTimeLine();
        return;
    }
    // The slot is addressed as a member of the block, so the block is made only once an animation
    // is really needed.
    QGraphicsItemAnimation*& animation = occasional().*a_animation;
    if (!animation)
        animation = makeOwnAnimation(a_target);
    // Old points must go first: they may belong to the other form's base, and points at other
    // steps would mix with the new ones.
    animation->clear();
    for (ShakeStep const& step : kZylContactShake)
        animation->setPosAt(step.step, a_base + QPointF(step.offset, 0));
    runOwnTimeLine();
}

void CZylContactGraphicsItem::setCaption(QString const& a_caption)
{
    // While the caption is being edited, a new one is not taken, so the edit field is left
    // undisturbed.
    if (a_caption == caption() || captionEditItem())
        return;
    CContactListGraphicsItem::setCaption(a_caption);
    QPointF const base = (m_brief ? kZylContactBrief : kZylContactFull).captionPos;
    // A parked entry's caption is not seen: it takes the shake's end state.
    if (!hasCaptionItem()) {
        setCaptionPos(base);
        runOwnTimeLine();
        return;
    }
    shake(&Occasional::caption, captionItem(), base);
}

void CZylContactGraphicsItem::setStatusColor(QColor const& a_color, QString const& a_toolTip)
{
    if (statusColor() == a_color)
        return;
    m_statusColor = a_color;
    m_statusToolTip = a_toolTip;
    // A parked entry paints its bar when it enters the scene.
    QGraphicsRectItem* const bar = scenePartsOrNone().status;
    if (!bar)
        return;
    paintStatusBar();
    shake(&Occasional::status, bar, (m_brief ? kZylContactBrief : kZylContactFull).statusPos);
}

// Unlike setStatusColor(), this neither compares nor shakes: the state is old news to the user and
// only has to be shown again.
void CZylContactGraphicsItem::restoreStatusColor(QColor const& a_color, QString const& a_toolTip)
{
    m_statusColor = a_color;
    m_statusToolTip = a_toolTip;
    if (scenePartsOrNone().status)
        paintStatusBar();
}

QColor CZylContactGraphicsItem::shownStatusColor(QColor const& a_kept)
{
    return a_kept.isValid() ? a_kept : kZylContactGraphicsUnknownStatus;
}

QColor CZylContactGraphicsItem::statusColor() const
{
    return shownStatusColor(m_statusColor);
}

QString CZylContactGraphicsItem::statusToolTip() const
{
    return m_statusToolTip;
}

bool CZylContactGraphicsItem::sinceLastAnimation() const
{
    return timeSeam::monotonicNow() - m_lastAnimationTime > kZylContactGraphicsQuietTime;
}

void CZylContactGraphicsItem::setAvatar(QString const& a_path, QPixmap const& a_pixmap)
{
    if (a_path == m_avatarPath)
        return;
    m_avatarPath = a_path;
    if (a_pixmap.isNull())
        return;
    makeAvatarItems();
    SceneParts const& parts = scenePartsOrNone();
    QPixmap const picture = zylContactAvatarPicture(a_pixmap);
    parts.avatar->setPixmap(picture);
    // The frame follows the scaled picture, so a wide avatar of 36 by 18 gets an equally flat
    // frame.
    parts.avatarFrame->setPath(cachedSelectRoundRect(0, 0, picture.width(), picture.height(), 3, 1));
    if (!isVisible() && !occasionalOrNone().avatar) {
        // Nobody sees it drop in.
        parts.avatar->setPos(kZylContactGraphicsAvatarPos);
        parts.avatar->setTransform(QTransform());
        return;
    }
    // The start of the drop is set by hand too, so the new picture does not flash at its resting
    // place before the time line's first step.
    parts.avatar->setPos(kZylContactGraphicsAvatarDrop);
    parts.avatar->setTransform(QTransform::fromScale(1, 0.1));
    QGraphicsItemAnimation*& drop = occasional().avatar;
    if (!drop)
        drop = makeOwnAnimation(parts.avatar);
    drop->clear();
    drop->setPosAt(0, kZylContactGraphicsAvatarDrop);
    drop->setScaleAt(0, 1, 0.1);
    // The avatar arrives at full height by half time, is squashed to 0.8 of it at step 0.8 and is
    // whole again at the end.
    drop->setPosAt(0.5, kZylContactGraphicsAvatarPos);
    drop->setScaleAt(0.5, 1, 1);
    drop->setScaleAt(0.8, 1, 0.8);
    drop->setPosAt(1, kZylContactGraphicsAvatarPos);
    drop->setScaleAt(1, 1, 1);
    runOwnTimeLine();
    if (sinceLastAnimation() && timeLineState() == QTimeLine::Running)
        timeLine()->setCurrentTime(timeLine()->duration());
}

void CZylContactGraphicsItem::dropUserStatusAnimation()
{
    if (!m_occasional)
        return;
    delete m_occasional->userStatus;
    m_occasional->userStatus = nullptr;
}

void CZylContactGraphicsItem::dropStatusItems()
{
    // The animation goes first, because it points to one of the two items. The text goes before
    // the picture, whose child it may be: deleting the picture first would delete the text too and
    // leave m_statusTextItem dangling.
    dropUserStatusAnimation();
    delete m_statusTextItem;
    m_statusTextItem = nullptr;
    delete m_statusPicItem;
    m_statusPicItem = nullptr;
}

void CZylContactGraphicsItem::setStatusTextAndPic(QPixmap const& a_pic, QString const& a_text)
{
    // The text is kept even when no item shows it, as in the brief form; toFull() builds the item
    // from it.
    m_statusText = a_text;
    // A single space counts as no text.
    bool const emptyText = a_text.isEmpty() || a_text == QLatin1String(" ");
    if (a_pic.isNull()) {
        dropStatusItems();
    } else if (emptyText) {
        dropUserStatusAnimation();
        delete m_statusTextItem;
        m_statusTextItem = nullptr;
    }
    if (a_pic.isNull() && emptyText)
        return;
    if (!a_pic.isNull() && !m_statusPicItem)
        m_statusPicItem = new QGraphicsPixmapItem(this);
    if (!emptyText && !m_brief && !m_statusTextItem) {
        // With a picture the text becomes its child, so one animation on the picture slides both.
        m_statusTextItem
            = new CZylGraphicsSimpleTextItem(m_statusPicItem ? static_cast<QGraphicsItem*>(m_statusPicItem) : this);
        m_statusTextItem->setBrush(kZylContactGraphicsStatusText);
        QFont font = QApplication::font();
        font.setPixelSize(kZylContactGraphicsStatusTextPixels);
        m_statusTextItem->setFont(font);
    }
    if (!m_statusPicItem && !m_statusTextItem)
        return;
    QGraphicsItem* const sliding = m_statusPicItem ? static_cast<QGraphicsItem*>(m_statusPicItem) : m_statusTextItem;
    QGraphicsItemAnimation*& slide = occasional().userStatus;
    if (!slide)
        slide = makeOwnAnimation(sliding);
    bool changed = false;
    // occasional() above has made the block, so m_occasional can be used directly from here on.
    if (m_statusPicItem && a_pic.cacheKey() != m_occasional->statusPic.cacheKey()) {
        m_statusPicItem->setPixmap(
            zylContactScaled(a_pic, m_brief ? kZylContactBrief.pictureSize : kZylContactFull.pictureSize));
        m_occasional->statusPic = a_pic;
        changed = true;
    }
    qreal const x = m_brief ? 4 : kZylContactFull.captionPos.x();
    qreal const y = m_brief ? 2 : m_captionHeight + 10;
    if (!m_brief && !emptyText && m_statusTextItem
        && (m_statusTextItem->fullText() != a_text
            || (m_statusPicItem && m_statusTextItem->parentItem() != m_statusPicItem))) {
        sizeStatusText();
        m_statusTextItem->setText(a_text);
        if (m_statusPicItem) {
            m_statusTextItem->setParentItem(m_statusPicItem);
            // The position is relative to the picture: 16 + 2 = 18 there, or 56 + 18 = 74 in the
            // entry.
            m_statusTextItem->setPos(m_statusPicItem->pixmap().width() + 2, 0);
        } else {
            m_statusTextItem->setPos(x, y);
        }
        changed = true;
    }
    if (m_statusPicItem)
        m_statusPicItem->setPos(x, y);
    slide->clear();
    // The slide comes in from x 100 at a constant height and ends where the item already stands,
    // so the result is the same if it does not run.
    slide->setPosAt(0, QPointF(100, y));
    slide->setPosAt(1, QPointF(x, y));
    // The slide starts only for a real change in a visible entry that has been quiet long enough,
    // so a burst of status changes does not keep the entry moving.
    if (timeLineState() != QTimeLine::Running && sinceLastAnimation() && changed && isVisible()) {
        timeLine()->start();
        m_lastAnimationTime = timeSeam::monotonicNow();
    }
}

void CZylContactGraphicsItem::toFull()
{
    // Animations under way still lead to the old form's places. The change is made at once and
    // repeated by onAnimationStop() when they are over.
    if (timeLineState() != QTimeLine::NotRunning)
        m_viewChangePending = true;
    m_brief = false;
    dropStatusItems();
    // The user status comes back in the full form's places.
    QPixmap const picture = statusPic();
    if (m_occasional)
        m_occasional->statusPic = QPixmap();
    setStatusTextAndPic(picture, m_statusText);
    applyGeometry();
}

void CZylContactGraphicsItem::toBrief()
{
    if (timeLineState() != QTimeLine::NotRunning)
        m_viewChangePending = true;
    m_brief = true;
    if (m_statusPicItem) {
        m_statusPicItem->setPos(4, 2);
        // The picture is scaled from the kept original and not from the 16 pixels on show, which
        // would lose sharpness.
        if (!statusPic().isNull())
            m_statusPicItem->setPixmap(zylContactScaled(statusPic(), kZylContactBrief.pictureSize));
    }
    applyGeometry();
}

void CZylContactGraphicsItem::setVisible(bool a_visible)
{
    QGraphicsItem::setVisible(a_visible);
    // Contacts need both an expanded and a visible entry, so showing a collapsed one does not
    // reveal them.
    bool const contactsShown = a_visible && isExpanded();
    // Read as const: a non-const walk gives an empty list a block of its own.
    for (CContactGraphicsItem* const contact : std::as_const(m_contacts))
        contact->QGraphicsItem::setVisible(contactsShown);
    SceneParts const& parts = scenePartsOrNone();
    if (parts.avatar) {
        parts.avatarFrame->setVisible(!m_brief);
        parts.avatar->setVisible(!m_brief && a_visible);
    }
    if (m_statusTextItem)
        m_statusTextItem->setVisible(!m_brief && a_visible);
}

void CZylContactGraphicsItem::onAnimationStop()
{
    Occasional const& parts = occasionalOrNone();
    // Clearing removes the paths but leaves the parts where they ended, so a later run for one
    // part does not replay the others.
    for (QGraphicsItemAnimation* const animation : { parts.status, parts.caption, parts.avatar, parts.bottom })
        if (animation)
            animation->clear();
    dropUserStatusAnimation();
    for (CContactGraphicsItem* const contact : std::as_const(m_contacts))
        contact->clearItemAnimation();
    if (m_viewChangePending) {
        m_viewChangePending = false;
        if (m_brief)
            toBrief();
        else
            toFull();
        // toBrief() and toFull() raise the flag again if the time line does not report NotRunning
        // yet. Cleared here, it does not repeat the change at the next finish.
        m_viewChangePending = false;
    }
    if (isExpanded())
        arrange(-1);
}

void CZylContactGraphicsItem::clearItemAnimation()
{
    CContactListGraphicsItem::clearItemAnimation();
    if (QGraphicsItemAnimation* const bounce = occasionalOrNone().bottom)
        bounce->clear();
}

void CZylContactGraphicsItem::addContact(CContactGraphicsItem* a_contact)
{
    if (m_contacts.contains(a_contact))
        return;
    // The height stays 0 until the next layout gives the row its own. The 4 taken off the width is
    // the left inset that layoutContacts() uses.
    a_contact->setBoundingRect(QRectF(0, 0, boundingRect().width() - 4, 0));
    a_contact->setParentItem(this);
    m_contacts.append(a_contact);
    setUnmergeEnabled();
}

void CZylContactGraphicsItem::removeContact(CContactGraphicsItem* a_contact)
{
    a_contact->QGraphicsItem::setVisible(false);
    // The contact may already belong to another entry, and its new parent must not be taken away.
    // Without a parent it is no longer deleted along with this entry.
    if (a_contact->parentItem() == this)
        a_contact->setParentItem(nullptr);
    int const removed = m_contacts.removeAll(a_contact);
    // addContact() lets no duplicate in, so a contact of this entry is found exactly once.
    ZYL_ASSERT(removed == 1);
    setUnmergeEnabled();
}

void CZylContactGraphicsItem::clearContacts()
{
    // Only the list is emptied: the contacts keep their parent item and visibility.
    m_contacts.clear();
}

void CZylContactGraphicsItem::setUnmergeEnabled()
{
    // A single contact has nothing to be separated from, so unmerging needs at least two. Both
    // adding and removing run this for all contacts, as the first one's answer changes with the
    // second.
    bool const enabled = m_contacts.size() >= 2;
    for (CContactGraphicsItem* const contact : std::as_const(m_contacts))
        contact->setUnmergeEnabled(enabled);
}

void CZylContactGraphicsItem::hoverEnterEvent(QGraphicsSceneHoverEvent* a_event)
{
    QTimer*& hint = occasional().hintTimer;
    if (!hint) {
        hint = new QTimer(this);
        hint->setSingleShot(true);
        hint->setInterval(kZylContactGraphicsHintMs);
        ZYL_ASSERT(connect(hint, &QTimer::timeout, this, &CZylContactGraphicsItem::onHintTimer));
    }
    // Entering again restarts the full second.
    hint->start();
    CContactListGraphicsItem::hoverEnterEvent(a_event);
    zylContactItem()->requestInfo();
}

bool CZylContactGraphicsItem::reportsToModel() const
{
    return true;
}

void CZylContactGraphicsItem::hoverLeaveEvent(QGraphicsSceneHoverEvent* a_event)
{
    // The read-only access keeps a mere leave from making the block.
    if (QTimer* const hint = occasionalOrNone().hintTimer)
        hint->stop();
    CContactListGraphicsItem::hoverLeaveEvent(a_event);
}

void CZylContactGraphicsItem::dragMoveEvent(QGraphicsSceneDragDropEvent* a_event)
{
    a_event->acceptProposedAction();
}

void CZylContactGraphicsItem::dropEvent(QGraphicsSceneDragDropEvent* a_event)
{
    QStringList const files = utils::fs::fileListFromMimeData(a_event->mimeData());
    if (files.isEmpty()) {
        // A drop without files is left to the base class, which also decides whether to accept it.
        CContactListGraphicsItem::dropEvent(a_event);
        return;
    }
    zylContactItem()->sendFiles(files);
    a_event->acceptProposedAction();
}

} // namespace NContactList
