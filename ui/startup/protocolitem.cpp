/*
 * Draws one protocol's button from child items and turns mouse events on it into clicked and
 * settingsClicked. The parent paints nothing; it supplies the area that takes the mouse. Two time
 * lines work apart: one stretches the frame on hover, the other shakes the icon when the typed
 * login starts to suit the protocol. While m_connecting is set, hovering no longer moves the
 * frame, so setConnectingStatus(false) closes it itself. The constructor's order matters, since
 * label places and animation steps are computed from items already sized.
 */
#include "protocolitem.h"

#include <weftline/application/time_seam.h>
#include <weftline/reference/asserter.h>
#include <zyl/protocol/iprotocol.h>

#include <QBrush>
#include <QFont>
#include <QGraphicsItemAnimation>
#include <QGraphicsRectItem>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsTextItem>
#include <QIcon>
#include <QPen>
#include <QTextDocument>
#include <QTimeLine>

#include <chrono>

namespace {

constexpr std::chrono::milliseconds kProtocolItemAnimation { 300 };
constexpr qreal kProtocolItemCentre = 36;
constexpr qreal kProtocolFrameWidth = 73;
constexpr qreal kProtocolFrameHeight = 14;
constexpr qreal kProtocolFrameMiddle = 25;
constexpr int kProtocolIconSize = 50;

QColor const kProtocolFramePen(215, 92, 11, 152);
QColor const kProtocolFrameBrush(255, 255, 255, 200);
QColor const kProtocolConnectingBrush(227, 242, 251, 160);
QColor const kProtocolLabelColour(50, 50, 50, 255);

QFont protocolItemFont(int a_pixelSize)
{
    QFont font;
    font.setPixelSize(a_pixelSize);
    return font;
}

} // namespace

CProtocolItem::CProtocolItem(IProtocol* a_protocol)
    : m_protocol(a_protocol)
{
    m_frame = new QGraphicsRectItem(0, 0, kProtocolFrameWidth, kProtocolFrameHeight, this);
    QPen pen(kProtocolFramePen);
    // A cosmetic pen keeps its width while the zoom animation stretches the frame to four times
    // its height.
    pen.setCosmetic(true);
    m_frame->setPen(pen);
    m_frame->setBrush(kProtocolFrameBrush);
    m_frame->setPos(0, kProtocolFrameMiddle - kProtocolFrameHeight / 2);
    // From back to front the icon has 1, the frame 2, the login and settings labels 3, so the
    // opened frame covers the icon but not its own text.
    m_frame->setZValue(2);

    m_loginLabel = new QGraphicsTextItem(tr("войти"), this);
    m_loginLabel->setZValue(3);
    m_loginLabel->setDefaultTextColor(kProtocolLabelColour);
    m_loginLabel->setFont(protocolItemFont(10));
    placeLoginLabel();

    m_settingsLabel = new QGraphicsTextItem(tr("настроить"), this);
    QFont settingsFont = m_loginLabel->font();
    settingsFont.setPixelSize(9);
    m_settingsLabel->setZValue(3);
    m_settingsLabel->setDefaultTextColor(kProtocolLabelColour);
    m_settingsLabel->setFont(settingsFont);

    m_icon = new QGraphicsPixmapItem(this);
    setIconMode(true);
    m_icon->setPos(kProtocolItemCentre - m_icon->boundingRect().width() / 2, 0);
    m_icon->setZValue(1);

    m_nameLabel = new QGraphicsTextItem(this);
    m_nameLabel->setFont(protocolItemFont(12));
    m_nameLabel->setPlainText(m_protocol->name());
    m_nameLabel->setToolTip(m_protocol->description());
    m_nameLabel->setPos((kProtocolFrameWidth - m_nameLabel->boundingRect().width()) / 2, kProtocolIconSize);

    int const duration = int(timeSeam::scaled(kProtocolItemAnimation).count());
    m_zoomTimeLine = new QTimeLine(duration, this);
    m_zoomTimeLine->setObjectName(QStringLiteral("zoom"));
    m_frameAnimation = new QGraphicsItemAnimation(this);
    m_frameAnimation->setItem(m_frame);
    m_frameAnimation->setTimeLine(m_zoomTimeLine);
    m_shakeTimeLine = new QTimeLine(duration, this);
    m_shakeTimeLine->setObjectName(QStringLiteral("shake"));
    m_iconAnimation = new QGraphicsItemAnimation(this);
    m_iconAnimation->setItem(m_icon);
    m_iconAnimation->setTimeLine(m_shakeTimeLine);

    makeEnterFrameZoomAnimation();
    makeCanLoginAnimation();

    setAcceptHoverEvents(true);
    // An item that is not selectable ignores the press by default, and without an accepted press
    // mouseReleaseEvent() would not be called.
    setFlag(QGraphicsItem::ItemIsSelectable);
    placeSettingsLabel();
}

QRectF CProtocolItem::boundingRect() const
{
    return { 0, 0, 77, m_height };
}

void CProtocolItem::paint(QPainter*, QStyleOptionGraphicsItem const*, QWidget*) { }

void CProtocolItem::setCanLogin(bool a_canLogin)
{
    // Only the step from false to true shakes the icon: typing on in a login that already suits
    // leaves it still.
    if (a_canLogin && !m_canLogin && m_shakeTimeLine->state() != QTimeLine::Running)
        m_shakeTimeLine->start();
    m_canLogin = a_canLogin;
    setIconMode(a_canLogin);
}

void CProtocolItem::setConnectingStatus(bool a_connecting)
{
    // Also keeps a reset of all buttons from replaying the closing zoom on those that were idle.
    if (a_connecting == m_connecting)
        return;
    m_connecting = a_connecting;
    QRectF const frame = m_frame->rect();
    if (a_connecting) {
        QFont font = protocolItemFont(10);
        font.setWeight(QFont::Bold);
        font.setItalic(true);
        m_loginLabel->setFont(font);
        m_loginLabel->setPlainText(tr("подключаюсь"));
        m_frame->setBrush(kProtocolConnectingBrush);
        placeLoginLabel();
        // Measured after the new font and text are set. The frame grows evenly about its centre:
        // from 73 wide to a label of 90, it runs from 36.5 - 45 = -8.5 to 81.5.
        qreal const width = m_loginLabel->boundingRect().width();
        QRectF wide(frame.center().x() - width / 2, frame.top(), width, frame.height());
        if (!frame.contains(wide))
            m_frame->setRect(wide);
        return;
    }
    m_loginLabel->setPlainText(tr("войти"));
    m_loginLabel->setFont(protocolItemFont(10));
    placeLoginLabel();
    m_frame->setRect(
        QRectF(frame.center().x() - kProtocolFrameWidth / 2, frame.top(), kProtocolFrameWidth, frame.height()));
    QPen pen(kProtocolFramePen);
    pen.setCosmetic(true);
    m_frame->setPen(pen);
    m_frame->setBrush(kProtocolFrameBrush);
    // Hovering was ignored while connecting, so the frame may still be open though the mouse has
    // left.
    zoomOut();
}

// start() picks its starting end by the direction, so the direction is set first. A line that is
// already running only turns round and goes on from where it is.
void CProtocolItem::zoomIn()
{
    if (m_zoomTimeLine->direction() != QTimeLine::Forward)
        m_zoomTimeLine->setDirection(QTimeLine::Forward);
    if (m_zoomTimeLine->state() != QTimeLine::Running)
        m_zoomTimeLine->start();
}

void CProtocolItem::zoomOut()
{
    if (m_zoomTimeLine->direction() != QTimeLine::Backward)
        m_zoomTimeLine->setDirection(QTimeLine::Backward);
    if (m_zoomTimeLine->state() != QTimeLine::Running)
        m_zoomTimeLine->start();
}

void CProtocolItem::hoverEnterEvent(QGraphicsSceneHoverEvent* a_event)
{
    QGraphicsItem::hoverEnterEvent(a_event);
    if (m_zoomTimeLine->currentValue() == 1.0)
        return;
    if (!m_connecting)
        zoomIn();
}

void CProtocolItem::hoverLeaveEvent(QGraphicsSceneHoverEvent* a_event)
{
    QGraphicsItem::hoverLeaveEvent(a_event);
    // A frame already closed is left alone, since a new start() would jump it open and close it
    // again.
    if (m_zoomTimeLine->direction() == QTimeLine::Backward && m_zoomTimeLine->currentValue() == 0.0)
        return;
    if (!m_connecting)
        zoomOut();
}

void CProtocolItem::mouseReleaseEvent(QGraphicsSceneMouseEvent* a_event)
{
    QGraphicsItem::mouseReleaseEvent(a_event);
    if (a_event->button() != Qt::LeftButton)
        return;
    QRectF const settingsArea(m_settingsLabel->pos(), m_settingsLabel->boundingRect().size());
    if (settingsArea.contains(a_event->pos())) {
        emit settingsClicked(this);
        return;
    }
    // Set before the signal, so that a slot which refuses the login can switch the look off again.
    setConnectingStatus(true);
    emit clicked(this);
}

void CProtocolItem::makeEnterFrameZoomAnimation()
{
    // Both steps keep the frame's middle at 25: with a height of 15 it starts at y 17.5, and at
    // four times the height, 60, it starts at 25 - 30 = -5.
    qreal const h = m_frame->boundingRect().height();
    m_frameAnimation->setScaleAt(0, 1, 1);
    m_frameAnimation->setScaleAt(1, 1, 4);
    m_frameAnimation->setPosAt(0, QPointF(0, kProtocolFrameMiddle - h / 2));
    m_frameAnimation->setPosAt(1, QPointF(0, kProtocolFrameMiddle - 2 * h));
}

void CProtocolItem::makeCanLoginAnimation()
{
    // For an icon at x 11 the shake goes 11, 6, 16, 8, 14 and back to 11.
    int const x = int(m_icon->pos().x());
    struct Key
    {
        qreal step;
        int dx;
    };
    for (Key const key :
        { Key { 0, 0 }, Key { 0.3, -5 }, Key { 0.5, 5 }, Key { 0.8, -3 }, Key { 0.9, 3 }, Key { 1, 0 } })
        m_iconAnimation->setPosAt(key.step, QPointF(x + key.dx, 0));
}

void CProtocolItem::setIconMode(bool a_normal)
{
    QIcon const* icon = m_protocol->largeIcon();
    // A protocol without a large icon shows its name alone.
    m_icon->setPixmap(icon
            ? icon->pixmap(kProtocolIconSize, kProtocolIconSize, a_normal ? QIcon::Normal : QIcon::Disabled)
            : QPixmap());
}

void CProtocolItem::placeSettingsLabel()
{
    // Always shown, below the name, so that a protocol's server can be set
    // without finding the link by hovering; the text items' blank margins
    // may overlap, their letters do not.
    qreal const margin = m_nameLabel->document()->documentMargin();
    m_settingsLabel->setPos(kProtocolItemCentre - m_settingsLabel->boundingRect().width() / 2,
        m_nameLabel->y() + m_nameLabel->boundingRect().height() - margin);
    // The scene must hear of the change before boundingRect() returns another height, or its index
    // would go stale.
    prepareGeometryChange();
    m_height = m_settingsLabel->y() + m_settingsLabel->boundingRect().height();
}

// Must be called again after a change of the label's text or font, as the width decides the place.
void CProtocolItem::placeLoginLabel()
{
    m_loginLabel->setPos(kProtocolItemCentre - m_loginLabel->boundingRect().width() / 2, 16);
}
