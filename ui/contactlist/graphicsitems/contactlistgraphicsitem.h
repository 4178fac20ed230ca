#pragma once

#include "items/item.h"
#include "ondemand.h"

#include <QFont>
#include <QGraphicsItem>
#include <QGraphicsSceneContextMenuEvent>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QTimeLine>

class CZylGraphicsSimpleTextItem;
class CZylGraphicsTextItem;
class QGraphicsItemAnimation;

namespace NContactList {

// The white plate under an entry while it moves, drawn by the entry itself:
// a child item of its own for each of thousands of entries cost more than
// the rest of the entry. It starts hidden, so that an entry at rest shows
// only its selection mark.
class CItemPlate
{
public:
    explicit CItemPlate(QGraphicsItem* a_owner);

    bool isVisible() const { return m_visible; }
    void setVisible(bool a_visible);

private:
    QGraphicsItem* m_owner;
    bool m_visible;
};

// The entry of one tree item on the model's scene: it shows what its tree
// item gives it and reports the user's gestures as signals carrying that
// item. It puts itself into the model's scene when made, unless it starts
// parked, and tells its tree item when it dies.
class CContactListGraphicsItem : public QObject, public QGraphicsItem
{
    Q_OBJECT
    Q_INTERFACES(QGraphicsItem)
public:
    explicit CContactListGraphicsItem(CItem* a_item, bool a_parked = false);
    ~CContactListGraphicsItem() override;

    void paint(QPainter* a_painter, QStyleOptionGraphicsItem const* a_option, QWidget* a_widget) override;
    QRectF boundingRect() const override;
    virtual void setBoundingRect(QRectF const& a_rect);
    virtual void setExpanded(bool a_value);
    bool isExpanded() const { return m_expanded; }
    virtual void setCaption(QString const& a_caption);
    QString caption() const;
    // Binds the move animation to the model's arrange time line while the
    // entry is shown: a hidden one of thousands is not stepped through every
    // frame. The item's own time line stays its own.
    virtual void setTimeLine(QTimeLine* a_timeLine);
    QTimeLine* arrangeTimeLine() const { return m_arrangeTimeLine; }
    // The item's own time line, made at its first use: most entries never
    // animate on their own.
    QTimeLine* timeLine();
    QTimeLine::State timeLineState() const;
    virtual void clearItemAnimation();
    virtual void setVisible(bool a_visible);
    virtual void setNewMessage(bool a_value);
    virtual bool hasNewMessages() const;

    void startEditCaption();
    CZylGraphicsTextItem* captionEditItem() const { return m_captionEditItem; }

    CItem* item() const { return m_item; }
    // A parked entry is out of the scene because the view does not see its
    // place: it keeps its place and state, and the model puts it back when
    // the view comes near.
    bool isParked() const { return m_parked; }
    void setParked(bool a_parked) { m_parked = a_parked; }
    // In the scene, or within an entry that is parked.
    bool isPlaced() const;
    // An entry made parked makes its caption's item when it enters the
    // scene or when asked for it: of thousands, the view shows a few dozen.
    CZylGraphicsSimpleTextItem* captionItem();
    bool hasCaptionItem() const { return m_captionItem; }
    QFont captionFont() const;
    // The steps of the entry's moves on the arrange time line, made at the
    // first move that is seen: most entries of a long list never glide.
    QGraphicsItemAnimation* moveAnimation();
    bool hasMoveAnimation() const { return motionOrNone().move; }
    // Whether the move animation's steps would change the item's place or
    // scale.
    bool hasPendingMove() const;
    CItemPlate* background() { return &m_background; }
    QTimeLine* newMessageTimeLine() const { return motionOrNone().pulse; }

signals:
    void contextMenuRequested(NContactList::CItem* a_item, QGraphicsSceneContextMenuEvent* a_event);
    void itemCaptionChanged(NContactList::CItem* a_item, QString a_newCaption);
    void doubleClicked(NContactList::CItem* a_item);
    void clicked(NContactList::CItem* a_item);
    void hoverEnter(NContactList::CItem* a_item);

public slots:
    void onCaptionItemTextChanged(QString a_newText);

protected:
    void contextMenuEvent(QGraphicsSceneContextMenuEvent* a_event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* a_event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* a_event) override;
    void hoverEnterEvent(QGraphicsSceneHoverEvent* a_event) override;
    QVariant itemChange(GraphicsItemChange a_change, QVariant const& a_value) override;

    // Whether the user's gestures go to the model's handlers too, called
    // here rather than connected: a list holds thousands of entries and
    // each connection costs memory.
    virtual bool reportsToModel() const;
    // The pulse without the bookkeeping of the entries that count it.
    void setPulse(bool a_running);
    // Called once, when the item's own time line is made.
    virtual void timeLineMade(QTimeLine* a_timeLine);
    // The caption's font, place and rectangle, kept until its item is made.
    void setCaptionFont(QFont const& a_font);
    void setCaptionPos(QPointF const& a_pos);
    void setCaptionRect(QRectF const& a_rect);

private:
    // The item's own time line, the steps of its moves with their binding
    // to the arrange time line, and the pulse's time line: each made at its
    // first use, and kept in a block of their own, as of thousands of
    // entries few ever animate.
    struct Motion
    {
        QTimeLine* timeLine = nullptr;
        QGraphicsItemAnimation* move = nullptr;
        QMetaObject::Connection arrangeStep;
        QTimeLine* pulse = nullptr;
    };
    Motion& motion() { return m_motion.made(); }
    Motion const& motionOrNone() const { return m_motion.orNone(); }
    void bindArrangeStep(bool a_bound);

    CItem* m_item;
    // Side by side: of thousands of entries, each byte of padding counts.
    bool m_parked;
    bool m_expanded;
    QRectF m_boundingRect;
    CZylGraphicsSimpleTextItem* m_captionItem;
    // What the caption's item takes when it is made.
    struct CaptionLook
    {
        QString text;
        QFont font;
        QPointF pos;
        QRectF rect;
    };
    CaptionLook m_captionLook;
    CZylGraphicsTextItem* m_captionEditItem;
    QTimeLine* m_arrangeTimeLine;
    CItemPlate m_background;
    COnDemand<Motion> m_motion;
};

// A 250 ms time line of 50 frames, the clock of an item's own animations.
QTimeLine* makeItemTimeLine(QObject* a_parent);

} // namespace NContactList
