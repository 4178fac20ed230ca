#pragma once

#include <QGraphicsItem>
#include <QObject>
#include <QRectF>
#include <QString>

class QGraphicsItemAnimation;
class QGraphicsRectItem;
class QGraphicsScene;
class QGraphicsSvgItem;
class QGraphicsTextItem;
class QTimeLine;

// The panel that slides down over the top of the contact list while it is
// synchronised: a message, an animated picture and the link that hides it.
// It paints nothing itself; its children draw it.
class CSyncItem : public QObject, public QGraphicsItem
{
    Q_OBJECT
    Q_INTERFACES(QGraphicsItem)
public:
    CSyncItem(QString svgFile, QGraphicsScene* scene, QGraphicsItem* parent);

    void start(QString text);
    void stop();
    void resizeIfNeaded();

    QRectF boundingRect() const override;
    void paint(QPainter* a_painter, QStyleOptionGraphicsItem const* a_option, QWidget* a_widget) override;

    QGraphicsRectItem* background() const { return m_background; }
    QGraphicsSvgItem* svgItem() const { return m_svgItem; }
    QGraphicsTextItem* textItem() const { return m_textItem; }
    QGraphicsTextItem* hideItem() const { return m_hideItem; }
    QTimeLine* timeLine() const { return m_timeLine; }

signals:
    // The height the panel takes at the top of the list while it is shown,
    // 0 once it has slid out.
    void roomChanged(qreal a_height);

protected:
    bool sceneEventFilter(QGraphicsItem* a_watched, QEvent* a_event) override;

private:
    QGraphicsRectItem* m_background;
    QGraphicsSvgItem* m_svgItem;
    QGraphicsTextItem* m_textItem;
    QGraphicsTextItem* m_hideItem;
    QGraphicsItemAnimation* m_animation;
    QTimeLine* m_timeLine;
    QGraphicsScene* m_scene;
    QRectF m_rect;
    bool m_stopWhenIn = false;
};
