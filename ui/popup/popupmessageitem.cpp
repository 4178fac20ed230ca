/*
 * A text card that slides between two points and runs a timer for its life. The owner supplies the
 * time line and both ends of the slide. The timer and a left click only emit signals with the
 * stored message, so closing or opening is up to whoever connects to them.
 */
#include "popupmessageitem.h"

#include <weftline/application/time_seam.h>
#include <weftline/reference/asserter.h>

#include <QGraphicsSceneMouseEvent>
#include <QTimer>

#include <chrono>

namespace {

constexpr std::chrono::milliseconds kCardLife { 9000 };

} // namespace

CPopupMessageItem::CPopupMessageItem(int a_width)
{
    setTextWidth(a_width);
    m_animation.setItem(this);
    auto* const life = new QTimer(this);
    ZYL_ASSERT(connect(life, SIGNAL(timeout()), this, SLOT(onLifeTimer())));
    life->start(timeSeam::scaled(kCardLife));
}

void CPopupMessageItem::setTimeLine(QTimeLine* a_timeLine)
{
    m_animation.setTimeLine(a_timeLine);
}

void CPopupMessageItem::moveFrom(QPointF const& a_position)
{
    // Step 0 is the start of the time line's value range and step 1 its end.
    m_animation.setPosAt(0, a_position);
}

void CPopupMessageItem::moveTo(QPointF const& a_position)
{
    m_animation.setPosAt(1, a_position);
}

void CPopupMessageItem::onLifeTimer()
{
    emit close(m_message);
}

void CPopupMessageItem::mousePressEvent(QGraphicsSceneMouseEvent* a_event)
{
    if (a_event->button() == Qt::LeftButton)
        emit openMessage(m_message);
}
