/*
 * Builds one tab as a small tree of scene items: two tab pictures, a status icon and a caption,
 * gathered in an inner group. setTabItems creates or refreshes these parts and works out the tab's
 * width, which the bar reads to lay out its lines. Changes of the contact arrive through queued
 * slots that update the parts; signals then tell the bar of a new width, a changed property or a
 * wish to close. Two time lines are at work: the bar's shared one moves the tab, the tab's own one
 * bounces the caption.
 */
#include "tabitem.h"

#include "guiimage.h"
#include "itemanimation.h"
#include "tabgeometry.h"
#include "tabstyle.h"
#include <weftline/reference/asserter.h>
#include <zyl/controls/truncatestring.h>
#include <zyl/kernel/icontact.h>
#include <zyl/kernel/izylcore.h>

#include <QApplication>
#include <QFont>
#include <QGraphicsItemAnimation>
#include <QGraphicsPixmapItem>
#include <QGraphicsSimpleTextItem>
#include <QIcon>
#include <QTimeLine>

using namespace NTabGeometry;

namespace {

// The caption bounces between these heights and rests at the middle one.
constexpr qreal kCaptionRestY = 7;
// Both turning points lie 3 pixels from the rest height of 7, so the caption swings evenly around
// it.
constexpr qreal kCaptionTopY = 4;
constexpr qreal kCaptionBottomY = 10;
constexpr int kIconLeft = 8;
constexpr int kIconTop = 6;
constexpr int kIconGap = 4;
// The icon's room within the tab: a larger picture (the program's window
// icon is one) is scaled down, so that it stays inside its tab's row.
constexpr int kIconSize = kTabHeight - 2 * kIconTop;
constexpr int kCaptionRightPadding = 15;

// setTabItems shortens the caption with this font and also draws with it; two different fonts
// would let the drawn text miss kCaptionWidth.
QFont tabCaptionFont()
{
    QFont font = QApplication::font();
    font.setPixelSize(kCaptionPixelSize);
    return font;
}

QPixmap statusPicture(Ptr<IZylCore> const& a_core, QString const& a_name)
{
    QPixmap const picture = tabGuiImage(a_core, a_name);
    if (picture.width() <= kIconSize && picture.height() <= kIconSize)
        return picture;
    // The longer side becomes 16 pixels: a 32 by 16 picture ends up 16 by 8.
    return picture.scaled(kIconSize, kIconSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

} // namespace

CTabItem::CTabItem(
    Ptr<IZylContact> a_contact, QPointF a_pos, Ptr<IZylCore> const& a_core, QTimeLine* a_timeLine, QWidget* a_widget)
    : m_zylContact(std::move(a_contact))
    , m_widget(a_widget)
    , m_timeLine(a_timeLine)
    , m_core(a_core)
{
    m_bounceTimeLine = new QTimeLine(2 * kBounceMs, this);
    m_bounceTimeLine->setObjectName(QStringLiteral("bounceTimeLine"));
    // Loop count 0 repeats the bounce until messageReceivedIndicator(false) stops it; one pass
    // lasts kBounceMs, 500 ms.
    m_bounceTimeLine->setLoopCount(0);
    m_bounceTimeLine->setEasingCurve(QEasingCurve::OutCurve);
    m_bounceTimeLine->setDuration(kBounceMs);
    m_bounceTimeLine->setFrameRange(0, kFrames);

    // Has to come before the animations and captionX() below, which use the caption and icon items
    // made here.
    setTabItems();
    m_itemsGroup->setPos(0, 0);
    m_itemsGroup->setVisible(true);
    setPos(a_pos);

    m_animation = newItemAnimation(this, m_timeLine, a_widget);
    m_bounceAnimation = newItemAnimation(m_captionItem, m_bounceTimeLine, this);
    qreal const x = captionX();
    // The path ends at the height where it begins, so that the repeats join without a jump: 7, up
    // to 4, down to 10, back to 7.
    m_bounceAnimation->setPosAt(0.0, QPointF(x, kCaptionRestY));
    m_bounceAnimation->setPosAt(0.3, QPointF(x, kCaptionTopY));
    m_bounceAnimation->setPosAt(0.8, QPointF(x, kCaptionBottomY));
    m_bounceAnimation->setPosAt(1.0, QPointF(x, kCaptionRestY));

    QObject* const contact = m_zylContact->getQObject();
    // The contact is reached as a plain QObject, so its signals are connected by name. Queued
    // delivery runs the slots later from the event loop, not in the middle of the contact's own
    // change.
    ZYL_ASSERT(
        connect(contact, SIGNAL(updateProperties()), this, SLOT(zylContactPropertyChanged()), Qt::QueuedConnection));
    ZYL_ASSERT(
        connect(contact, SIGNAL(updateChildren()), this, SLOT(onZylContactChildrenChanged()), Qt::QueuedConnection));
    // The count that onZylContactChildrenChanged compares with; a drop below it can close the tab.
    m_contactsCount = contactsCount();
}

CTabItem::~CTabItem()
{
    delete m_animation;
}

bool CTabItem::isBouncing() const
{
    return m_bounceTimeLine->state() == QTimeLine::Running;
}

// Creates the items on the first run and refreshes them on later ones. The icon comes first, since
// captionX() and thereby the width depend on it, and paintTabs() needs the finished width.
void CTabItem::setTabItems()
{
    if (!m_statusIconItem) {
        m_statusIconItem = new QGraphicsPixmapItem(statusPicture(m_core, QStringLiteral("zylonline.png")), this);
        m_statusIconItem->setZValue(5);
        m_statusIconItem->setOffset(kIconLeft, kIconTop);
    }
    QFont const font = tabCaptionFont();
    QString const caption = zylTruncateString(m_zylContact->caption(), font, kCaptionWidth);
    if (!m_captionItem) {
        m_captionItem = new QGraphicsSimpleTextItem(caption, this);
        m_captionItem->setPos(captionX(), kCaptionRestY);
    } else {
        m_captionItem->setText(caption);
    }
    m_captionItem->setFont(font);
    // With a 16 pixel icon captionX() is 8 + 16 + 4 = 28; a caption 100 pixels wide then gives a
    // tab of 28 + 100 + 15 = 143.
    m_width = static_cast<int>(captionX() + m_captionItem->boundingRect().width() + kCaptionRightPadding);
    m_captionItem->setZValue(10);
    bool const first = !m_tabPixmapItem;
    if (first) {
        m_tabPixmapItem = new QGraphicsPixmapItem(this);
        m_currentTabPixmapItem = new QGraphicsPixmapItem(this);
    }
    paintTabs();
    m_tabPixmapItem->setZValue(2);
    m_currentTabPixmapItem->setZValue(3);
    if (first) {
        // addToGroup makes the group the parent of each part, which gives the chain part, group,
        // tab. CZylTab::getTabNumberByQPointF climbs these two steps from the item under the
        // mouse, so another nesting would break its hit test.
        m_itemsGroup = new QGraphicsItemGroup(this);
        for (QGraphicsItem* item :
            { static_cast<QGraphicsItem*>(m_tabPixmapItem), static_cast<QGraphicsItem*>(m_currentTabPixmapItem),
                static_cast<QGraphicsItem*>(m_statusIconItem), static_cast<QGraphicsItem*>(m_captionItem) })
            m_itemsGroup->addToGroup(item);
        setCurrent(false);
    }
    onStatusChanged();
}

qreal CTabItem::captionX() const
{
    return static_cast<int>(kIconLeft + m_statusIconItem->boundingRect().width() + kIconGap);
}

// The pictures depend on m_width and m_position, so this has to run after either of them changes.
void CTabItem::paintTabs()
{
    m_tabPixmapItem->setPixmap(tabPixmap(m_position));
    m_currentTabPixmapItem->setPixmap(tabCurrentPixmap(m_position));
}

QPixmap CTabItem::tabPixmap(QStyleOptionTab::TabPosition a_position) const
{
    return paintTab(m_widget, m_width, a_position, false);
}

QPixmap CTabItem::tabCurrentPixmap(QStyleOptionTab::TabPosition a_position) const
{
    return paintTab(m_widget, m_width, a_position, true);
}

void CTabItem::resizeCaption()
{
    setTabItems();
    emit sizeChanged();
}

void CTabItem::setTabPosition(QStyleOptionTab::TabPosition a_position)
{
    if (a_position == m_position)
        return;
    m_position = a_position;
    paintTabs();
}

// Both pictures are kept painted and trade visibility, so switching tabs needs no repaint by the
// style. Becoming current also ends the bounce, and with it the mark of waiting messages.
void CTabItem::setCurrent(bool a_current)
{
    m_tabPixmapItem->setVisible(!a_current);
    m_currentTabPixmapItem->setVisible(a_current);
    if (a_current)
        messageReceivedIndicator(false);
}

void CTabItem::messageReceivedIndicator(bool a_on)
{
    if (a_on) {
        m_bounceTimeLine->start();
        return;
    }
    // Stopping can catch the caption in mid-bounce, so it is put back at its rest height.
    m_bounceTimeLine->stop();
    m_captionItem->setPos(captionX(), kCaptionRestY);
}

// Shares its name with the signal emitted at the end; the argument tells them apart. The tab's own
// parts are updated first, so the bar's handlers find them up to date.
void CTabItem::zylContactPropertyChanged()
{
    onCaptionChanged();
    onStatusChanged();
    emit zylContactPropertyChanged(m_zylContact);
}

void CTabItem::onCaptionChanged()
{
    if (m_zylContact->caption() != m_captionItem->text())
        resizeCaption();
}

// As the contact list shows the entry: the icon of the network its messages
// go through, greyed while offline, so that two tabs of one name on two
// networks differ; the program's own without one.
void CTabItem::onStatusChanged()
{
    bool const offline = m_zylContact->status().value() < ContactStatus::Invisible;
    Ptr<IContact> const child = dyn_cast<IContact>(m_zylContact->defaultChild(false));
    QIcon const* const protocol = child ? child->protocolIcon() : nullptr;
    QIcon const icon = protocol && !protocol->isNull() ? *protocol : QIcon();
    std::pair<bool, qint64> const shown { offline, icon.cacheKey() };
    // m_pictureShown is empty at first, so the first call sets a picture whatever the state. A
    // null icon has the cache key 0, so between two calls without a protocol icon only a change of
    // offline gets past here.
    if (m_pictureShown == shown)
        return;
    m_pictureShown = shown;
    m_statusIconItem->setPixmap(icon.isNull()
            ? statusPicture(m_core, offline ? QStringLiteral("zyloffline.png") : QStringLiteral("zylonline.png"))
            : icon.pixmap(QSize(kIconSize, kIconSize), offline ? QIcon::Disabled : QIcon::Normal, QIcon::Off));
}

int CTabItem::contactsCount() const
{
    int count = 0;
    for (Ptr<IIterator<IContact>> contacts = m_zylContact->contactsIterator(); contacts->isValid(); contacts->next())
        ++count;
    return count;
}

void CTabItem::onZylContactChildrenChanged()
{
    int const count = contactsCount();
    // A contact that lost a child closes its tab, unless new messages still wait in it. Going from
    // 2 children to 1 emits closeTab for a quiet tab; a bouncing one stays and takes 1 as its new
    // count.
    if (count < m_contactsCount && !isBouncing()) {
        emit closeTab(m_zylContact);
        return;
    }
    m_contactsCount = count;
    onStatusChanged();
}
