#pragma once

#include <QGraphicsItem>
#include <QObject>

// An invisible scene item that, installed as scene event filter on another
// item, reports mouse presses on it in the item's place.
class CSceneEventFilter : public QObject, public QGraphicsItem
{
    Q_OBJECT
    Q_INTERFACES(QGraphicsItem)
public:
    // a_owner must have the slot onItemClicked(QGraphicsItem*).
    CSceneEventFilter(QObject* a_owner, QGraphicsScene* a_scene);

    QRectF boundingRect() const override;
    void paint(QPainter* a_painter, QStyleOptionGraphicsItem const* a_option, QWidget* a_widget) override;

signals:
    void itemClicked(QGraphicsItem* a_item);

protected:
    bool sceneEventFilter(QGraphicsItem* a_watched, QEvent* a_event) override;
};
