/*
 * Slides a message panel down over a scene's top and back up. start() lays out the children, sets
 * the two end positions and runs the time line forward; stop() runs it backward, or leaves a mark
 * while the panel is still coming in. The time line's direction and m_stopWhenIn hold the state
 * between them, and the handler of finished acts on both.
 */
#include "syncitem.h"

#include <QApplication>
#include <QBrush>
#include <QCursor>
#include <QEvent>
#include <QGraphicsItemAnimation>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsSvgItem>
#include <QGraphicsTextItem>
#include <QGraphicsView>
#include <QPen>
#include <QScrollBar>
#include <QTimeLine>

namespace {
constexpr int kSyncSlideMs = 1000;
constexpr qreal kSyncZ = 90000;
constexpr int kSyncWidthWithoutView = 200;
constexpr int kSyncPanelOverhang = 20;
constexpr int kSyncMargin = 5;
constexpr int kSyncTextPixels = 11;
QColor const kSyncPanelBrush(245, 245, 245, 240);
QColor const kSyncPanelPen(200, 200, 200);
QColor const kSyncLinkColour(0, 0, 255);

qreal syncBottom(QGraphicsItem const* a_item)
{
    return a_item->y() + a_item->boundingRect().height();
}
} // namespace

CSyncItem::CSyncItem(QString svgFile, QGraphicsScene* scene, QGraphicsItem* parent)
    : QGraphicsItem(parent)
    , m_background(new QGraphicsRectItem(this))
    , m_svgItem(new QGraphicsSvgItem(svgFile, this))
    , m_textItem(new QGraphicsTextItem(this))
    , m_hideItem(new QGraphicsTextItem(this))
    , m_animation(new QGraphicsItemAnimation(this))
    , m_timeLine(new QTimeLine(kSyncSlideMs, this))
    , m_scene(scene)
{
    // The panel is widened by the same overhang in start(): in a view 300 wide it is 320 wide and
    // reaches from -20 to 300, which leaves its left border outside the view.
    m_background->setPos(-kSyncPanelOverhang, 0);
    m_background->setZValue(0);
    m_background->setBrush(kSyncPanelBrush);
    m_background->setPen(QPen(kSyncPanelPen));
    m_svgItem->setPos(0, 0);
    m_svgItem->setZValue(1);
    m_svgItem->hide();
    QFont textFont = QApplication::font();
    textFont.setPixelSize(kSyncTextPixels);
    m_textItem->setFont(textFont);
    m_textItem->setZValue(2);
    m_textItem->setPos(kSyncMargin, kSyncMargin);
    QFont linkFont = QApplication::font();
    linkFont.setUnderline(true);
    m_hideItem->setFont(linkFont);
    m_hideItem->setDefaultTextColor(kSyncLinkColour);
    m_hideItem->setZValue(3);
    m_hideItem->setCursor(Qt::PointingHandCursor);
    m_hideItem->setPlainText(QCoreApplication::translate("QObject", "Скрыть"));
    m_animation->setItem(this);
    m_animation->setTimeLine(m_timeLine);
    setZValue(kSyncZ);
    setPos(0, -100);
    m_scene->addItem(this);
    // Qt installs a scene event filter only on an item that is in a scene, so this must follow
    // addItem().
    m_hideItem->installSceneEventFilter(this);
    // The signal comes at the end of both directions. The time line has stopped by then, so stop()
    // starts the slide out here instead of marking it again.
    connect(m_timeLine, &QTimeLine::finished, this, [this] {
        if (m_timeLine->direction() == QTimeLine::Backward)
            emit roomChanged(0);
        else if (m_stopWhenIn)
            stop();
    });
}

void CSyncItem::start(QString text)
{
    int panelWidth = kSyncWidthWithoutView;
    int contentWidth = kSyncWidthWithoutView;
    QList<QGraphicsView*> const views = m_scene->views();
    if (!views.isEmpty() && views.first()) {
        QGraphicsView* const view = views.first();
        int const width = view->width();
        panelWidth = width + kSyncPanelOverhang;
        contentWidth = width;
        if (view->verticalScrollBar()->isVisible())
            contentWidth -= view->verticalScrollBar()->width();
    }
    // The width comes before the positions: it wraps the text and so sets the height from which
    // the picture, and then the link, are placed.
    m_textItem->setTextWidth(contentWidth - 2 * kSyncMargin);
    m_textItem->setPlainText(text);
    m_svgItem->setPos((contentWidth - m_svgItem->boundingRect().width()) / 2, syncBottom(m_textItem));
    m_svgItem->show();
    m_hideItem->setPos(kSyncMargin, syncBottom(m_svgItem));
    // boundingRect() returns m_rect, so the scene must be told before it changes or its index goes
    // stale.
    prepareGeometryChange();
    m_rect = QRectF(0, 0, panelWidth, syncBottom(m_hideItem) + kSyncMargin);
    m_background->setRect(m_rect);
    // The steps of an earlier layout would mix with the new height. With a height of 80 the panel
    // moves from -81 to -1.
    m_animation->clear();
    m_animation->setPosAt(0, QPointF(0, -1 - m_rect.height()));
    m_animation->setPosAt(1, QPointF(0, -1));
    m_stopWhenIn = false;
    // A panel on its way out turns round where it is, as a running time line is not started again;
    // one at rest slides in from the beginning.
    m_timeLine->setDirection(QTimeLine::Forward);
    if (m_timeLine->state() != QTimeLine::Running)
        m_timeLine->start();
    // The room is announced as the slide begins, while its release waits for the end of the slide
    // out.
    emit roomChanged(m_rect.height());
}

// A synchronisation may end before the panel is in: the slide-in goes on,
// and the panel slides out once it is in.
void CSyncItem::stop()
{
    // The direction stays backward after the panel has gone, so a repeated stop does nothing until
    // start() turns it forward.
    if (m_timeLine->direction() == QTimeLine::Backward)
        return;
    if (m_timeLine->state() == QTimeLine::Running) {
        m_stopWhenIn = true;
        return;
    }
    m_stopWhenIn = false;
    m_timeLine->setDirection(QTimeLine::Backward);
    m_timeLine->setCurrentTime(m_timeLine->duration());
    m_timeLine->start();
}

// The new width is laid out by sliding in again; a panel that was on its
// way out still goes once it is in.
void CSyncItem::resizeIfNeaded()
{
    if (m_timeLine->state() != QTimeLine::Running)
        return;
    // Read before start(), which resets both the mark and the direction.
    bool const leaving = m_stopWhenIn || m_timeLine->direction() == QTimeLine::Backward;
    start(m_textItem->toPlainText());
    m_stopWhenIn = leaving;
}

QRectF CSyncItem::boundingRect() const
{
    return m_rect;
}

void CSyncItem::paint(QPainter*, QStyleOptionGraphicsItem const*, QWidget*) { }

// The link's events all end here, so its text item handles none of them; the release of any mouse
// button hides the panel.
bool CSyncItem::sceneEventFilter(QGraphicsItem* a_watched, QEvent* a_event)
{
    if (a_watched != m_hideItem)
        return false;
    if (a_event->type() == QEvent::GraphicsSceneMouseRelease)
        stop();
    return true;
}
