#pragma once

#include <weftline/reference/ptr.h>
#include <zyl/kernel/imessage.h>

#include <QGraphicsItemAnimation>
#include <QGraphicsTextItem>

class QTimeLine;

// One card of a graphics pop-up: a text item that slides along the frame's
// time line and asks to close when its life ends.
class CPopupMessageItem : public QGraphicsTextItem
{
    Q_OBJECT
public:
    explicit CPopupMessageItem(int a_width);

    void setMessage(Ptr<IMessage> const& a_message) { m_message = a_message; }
    Ptr<IMessage> const& message() const { return m_message; }

    void setTimeLine(QTimeLine* a_timeLine);
    // The slide's start and end.
    void moveFrom(QPointF const& a_position);
    void moveTo(QPointF const& a_position);

signals:
    void close(MessagePtr a_message);
    void openMessage(MessagePtr a_message);

private slots:
    void onLifeTimer();

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* a_event) override;

private:
    QGraphicsItemAnimation m_animation;
    Ptr<IMessage> m_message;
};
