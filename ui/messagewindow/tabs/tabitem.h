#pragma once

#include <weftline/reference/ptr.h>
#include <zyl/kernel/izylcontact.h>

#include <QGraphicsItemGroup>
#include <QObject>
#include <QStyleOptionTab>

#include <optional>
#include <utility>

class IZylCore;
class QGraphicsItemAnimation;
class QGraphicsPixmapItem;
class QGraphicsSimpleTextItem;
class QTimeLine;

// One tab of the bar: the tab as the style draws it (current or not), the
// contact's network icon and its caption, which bounces while new messages
// wait. The scene owns the group part.
class CTabItem : public QObject, public QGraphicsItemGroup
{
    Q_OBJECT
public:
    CTabItem(Ptr<IZylContact> a_contact, QPointF a_pos, Ptr<IZylCore> const& a_core, QTimeLine* a_timeLine,
        QWidget* a_widget);
    // Takes its move animation along: the bar's shared time line must not
    // drive a deleted tab.
    ~CTabItem() override;

    int width() const { return m_width; }
    QGraphicsItemAnimation* animation() const { return m_animation; }
    int tabLine() const { return m_tabLine; }
    void setTabLine(int a_line) { m_tabLine = a_line; }
    Ptr<IZylContact> zylContact() const { return m_zylContact; }
    QStyleOptionTab::TabPosition tabPosition() const { return m_position; }
    // True while the caption bounces for new messages.
    bool isBouncing() const;

    void setCurrent(bool a_current);
    void messageReceivedIndicator(bool a_on);
    void setTabPosition(QStyleOptionTab::TabPosition a_position);
    void setTabItems();
    void resizeCaption();

signals:
    void sizeChanged();
    void zylContactPropertyChanged(ZylContactPtr a_contact);
    void closeTab(ZylContactPtr a_contact);

private slots:
    void zylContactPropertyChanged();
    void onCaptionChanged();
    void onStatusChanged();
    void onZylContactChildrenChanged();

private:
    QPixmap tabPixmap(QStyleOptionTab::TabPosition a_position) const;
    QPixmap tabCurrentPixmap(QStyleOptionTab::TabPosition a_position) const;
    void paintTabs();
    qreal captionX() const;
    int contactsCount() const;

    QGraphicsItemAnimation* m_bounceAnimation = nullptr;
    QTimeLine* m_bounceTimeLine = nullptr;
    QGraphicsPixmapItem* m_tabPixmapItem = nullptr;
    QGraphicsPixmapItem* m_currentTabPixmapItem = nullptr;
    QGraphicsPixmapItem* m_statusIconItem = nullptr;
    QGraphicsSimpleTextItem* m_captionItem = nullptr;
    QGraphicsItemGroup* m_itemsGroup = nullptr;
    int m_width = 0;
    QGraphicsItemAnimation* m_animation = nullptr;
    int m_tabLine = 0;
    Ptr<IZylContact> m_zylContact;
    QStyleOptionTab::TabPosition m_position = QStyleOptionTab::Beginning;
    int m_contactsCount = 0;
    // The picture shown (offline, the protocol icon's key), so that a change
    // of another property loads none.
    std::optional<std::pair<bool, qint64>> m_pictureShown;
    QWidget* m_widget = nullptr;
    QTimeLine* m_timeLine = nullptr;
    Ptr<IZylCore> m_core;
};
