#pragma once

#include "contactlistgraphicsitem.h"
#include "items/zylcontactitem.h"

#include <QColor>
#include <QList>
#include <QPixmap>
#include <QTimer>

#include <chrono>

class CZylGraphicsTextItem;
class QGraphicsPixmapItem;
class QGraphicsRectItem;
class QGraphicsSceneDragDropEvent;
class QGraphicsSceneMouseEvent;

namespace NContactList {

class CContactGraphicsItem;

// The entry of a merged contact: caption, status bar, user status and, in
// the full form, the avatar; while expanded, the entries of its protocol
// contacts and the link that merges other contacts into it.
class CZylContactGraphicsItem : public CContactListGraphicsItem
{
    Q_OBJECT
public:
    explicit CZylContactGraphicsItem(CZylContactItem* a_item);

    void paint(QPainter* a_painter, QStyleOptionGraphicsItem const* a_option, QWidget* a_widget) override;

    void setBoundingRect(QRectF const& a_rect) override;
    void setExpanded(bool a_value) override;
    void setCaption(QString const& a_caption) override;
    void clearItemAnimation() override;
    void setVisible(bool a_visible) override;

    CZylContactItem* zylContactItem() const;
    bool isMerging() const { return m_merging; }

    int headerHeight() const;
    // The header's height of the brief or the full form.
    static int headerHeightOf(bool a_brief);
    int bottomHeight() const;
    int contactsHeight() const;
    int totalHeight() const;
    // Lays the entry out for a cell of the width; -1 keeps the width.
    void arrange(int a_width);

    void toFull();
    void toBrief();
    bool isBrief() const { return m_brief; }

    void setStatusColor(QColor const& a_color, QString const& a_toolTip);
    // The colour and tool tip an entry kept while it had no item, shown
    // without the shake.
    void restoreStatusColor(QColor const& a_color, QString const& a_toolTip);
    QColor statusColor() const;
    // The colour a bar shows that keeps a_kept: the unknown status's until
    // a first status changes it.
    static QColor shownStatusColor(QColor const& a_kept);
    QString statusToolTip() const;

    void setStatusTextAndPic(QPixmap const& a_pic, QString const& a_text);
    QPixmap statusPic() const { return occasionalOrNone().statusPic; }
    QString statusText() const { return m_statusText; }

    // The network and presence picture at the right end of the caption line.
    void setPresencePicture(QPixmap const& a_picture);
    QPixmap presencePicture() const;

    void setAvatar(QString const& a_path, QPixmap const& a_pixmap);
    QString avatarPath() const { return m_avatarPath; }

    void addContact(CContactGraphicsItem* a_contact);
    void removeContact(CContactGraphicsItem* a_contact);
    void clearContacts();
    QList<CContactGraphicsItem*> contacts() const { return m_contacts; }
    void setUnmergeEnabled();

    // The status bar and the presence picture's item are made when the
    // entry first enters the scene: of thousands, the view shows a few
    // dozen. Until then the entry keeps their state.
    void makeSceneItems();
    bool hasSceneItems() const { return m_sceneParts && m_sceneParts->status; }
    QGraphicsRectItem* statusItem();
    // Made with its frame at the first avatar: until then the entry draws
    // the empty frame itself.
    QGraphicsPixmapItem* avatarItem();
    QGraphicsPixmapItem* statusPicItem() const { return m_statusPicItem; }
    CZylGraphicsSimpleTextItem* statusTextItem() const { return m_statusTextItem; }
    CZylGraphicsTextItem* mergeWithItem() const { return occasionalOrNone().mergeWith; }
    CZylGraphicsTextItem* finishMergeWithItem() const { return occasionalOrNone().finishMergeWith; }
    // Made at the first hover: most entries are never pointed at.
    QTimer const* hintTimer() const { return occasionalOrNone().hintTimer; }
    int captionHeight() const { return m_captionHeight; }

signals:
    void mergeStarted(NContactList::CZylContactItem* a_zylContact);
    void mergeFinished(NContactList::CZylContactItem* a_zylContact);

public slots:
    void onAnimationStop();
    void onMergedClick(QGraphicsSceneMouseEvent* event);
    void onMergeFinishedClick(QGraphicsSceneMouseEvent* a_event);
    void onHintTimer();

protected:
    void hoverEnterEvent(QGraphicsSceneHoverEvent* a_event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent* a_event) override;
    void dragMoveEvent(QGraphicsSceneDragDropEvent* a_event) override;
    void dropEvent(QGraphicsSceneDragDropEvent* a_event) override;

    bool reportsToModel() const override;

private:
    // The parts an entry makes in the scene, with the presence picture they
    // show: a parked entry holds one pointer for them all.
    struct SceneParts
    {
        QGraphicsPathItem* avatarFrame = nullptr;
        QGraphicsRectItem* status = nullptr;
        QGraphicsPixmapItem* avatar = nullptr;
        QGraphicsPixmapItem* presence = nullptr;
        QPixmap presencePicture;
    };
    SceneParts& sceneParts() { return m_sceneParts.made(); }
    SceneParts const& scenePartsOrNone() const { return m_sceneParts.orNone(); }
    // What few entries ever make: the merge links, the animations of their
    // parts, the hint's timer and the user status's picture. Apart from the
    // entry, so that the thousands of others hold one pointer for them all.
    struct Occasional
    {
        CZylGraphicsTextItem* mergeWith = nullptr;
        CZylGraphicsTextItem* finishMergeWith = nullptr;
        QGraphicsItemAnimation* status = nullptr;
        QGraphicsItemAnimation* caption = nullptr;
        QGraphicsItemAnimation* avatar = nullptr;
        QGraphicsItemAnimation* userStatus = nullptr;
        QGraphicsItemAnimation* bottom = nullptr;
        QTimer* hintTimer = nullptr;
        QPixmap statusPic;
    };
    Occasional& occasional() { return m_occasional.made(); }
    Occasional const& occasionalOrNone() const { return m_occasional.orNone(); }
    void dropUserStatusAnimation();

    void applyGeometry();
    void paintStatusBar();
    void placeStatusBar();
    void sizeCaption(qreal a_width);
    void makeAvatarItems();
    void sizeStatusText();
    void layoutContacts();
    // The shake of a part, whose animation is the member a_animation.
    void shake(QGraphicsItemAnimation* Occasional::*a_animation, QGraphicsItem* a_target, QPointF const& a_base);
    // Starts the item's own time line; an entry nobody sees takes the end
    // state at once instead.
    void runOwnTimeLine();
    QGraphicsItemAnimation* makeOwnAnimation(QGraphicsItem* a_target);
    CZylGraphicsTextItem* makeLink(QString const& a_text);
    void dropLink(CZylGraphicsTextItem*& a_link);
    void dropStatusItems();
    bool sinceLastAnimation() const;
    void timeLineMade(QTimeLine* a_timeLine) override;

    COnDemand<SceneParts> m_sceneParts;
    QGraphicsPixmapItem* m_statusPicItem;
    CZylGraphicsSimpleTextItem* m_statusTextItem;
    COnDemand<Occasional> m_occasional;
    QList<CContactGraphicsItem*> m_contacts;
    QString m_statusText;
    QString m_avatarPath;
    // Side by side: of thousands of entries, each byte of padding counts.
    bool m_brief;
    bool m_viewChangePending;
    bool m_merging;
    int m_captionHeight;
    std::chrono::steady_clock::time_point m_lastAnimationTime;
    // Invalid until the first status: the bar then shows the unknown
    // status's frame without a fill.
    QColor m_statusColor;
    QString m_statusToolTip;
};

} // namespace NContactList
