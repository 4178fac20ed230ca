#pragma once

#include <weftline/reference/ptr.h>
#include <zyl/kernel/izylcontact.h>
#include <zyl/kernel/izylcore.h>

#include <QGraphicsScene>
#include <QList>
#include <QWidget>

class CTabItem;
class IGuiCore;
class IImageRepository;
class QGraphicsItem;
class QGraphicsItemAnimation;
class QGraphicsItemGroup;
class QGraphicsPixmapItem;
class QGraphicsSimpleTextItem;
class QGraphicsSvgItem;
class QGraphicsView;
class QTimeLine;

// The tab bar of the message window: one tab per chat page on a graphics
// scene, wrapped into lines with the current tab always on the lowest one,
// and below them the information strip on the current contact (caption,
// status line, typing notice, history link and picture). Tabs slide to their
// places and a tab with new messages bounces until it is selected.
class CZylTab : public QWidget
{
    Q_OBJECT
public:
    CZylTab(Ptr<IZylCore> const& a_core, QWidget* a_parent);
    ~CZylTab() override;

    // The caller makes sure that the contact has no tab yet.
    void append(Ptr<IZylContact> const& a_contact);
    void remove(Ptr<IZylContact> const& a_contact);
    Ptr<IZylContact> currentId() const;
    bool isEmpty() const;
    void setCurrentTabById(int a_index);
    void initTabWidth();
    int getTabNumberByZylContact(Ptr<IZylContact> const& a_contact) const;
    int getTabNumberByQPointF(QPointF a_point) const;
    int getTabNumberByQGraphicsItemGroup(QGraphicsItem* a_item) const;
    // True while the contact's tab shows that new messages came.
    bool hasNewMessage(Ptr<IZylContact> const& a_contact) const;

    int tabLines() const { return m_tabLines; }
    CTabItem* tab(int a_index) const { return m_tabs.value(a_index); }
    int count() const { return m_tabs.size(); }
    QGraphicsView* view() const { return m_view; }
    QGraphicsPixmapItem const* infoRectangle() const { return m_infoRect; }
    QGraphicsSimpleTextItem const* captionLine() const { return m_captionItem; }
    QGraphicsSimpleTextItem const* statusLine() const { return m_statusItem; }
    QGraphicsSimpleTextItem const* typingNotice() const { return m_typingItem; }
    QGraphicsSimpleTextItem const* historyLink() const { return m_historyItem; }
    QGraphicsItemGroup const* picture() const { return m_avatarGroup; }

signals:
    void historyClicked(ZylContactPtr a_contact);
    void closeTab(ZylContactPtr a_contact);
    void currentChanged(ZylContactPtr a_contact);
    void nextTab();
    void prevTab();
    void closeCurrentTab();

public slots:
    void updateTextStatus(ZylContactPtr a_contact);
    void setNewMessage(Ptr<IZylContact> a_contact);
    void updateTyping(ZylContactPtr a_contact);
    void setCurrent(Ptr<IZylContact> a_contact);
    QString getStatusText(int a_id);

protected:
    bool eventFilter(QObject* a_object, QEvent* a_event) override;
    void resizeEvent(QResizeEvent* a_event) override;

private slots:
    void onTabSizeChanged();

private:
    void setTabInfoForZylContact(Ptr<IZylContact> const& a_contact);
    void createFirstItems();
    void createInfoRectagle();
    void createAvatar();
    void createSelectedContacInfo();
    void setSizeOfInfoRectagle();
    void setAvatarLocation();
    void setSelectedContacInfoAmination();
    void showCurrentContact();
    void showStatusLine();
    void showCurrentPicture();
    void startMoving();
    void handleMouse(QEvent* a_event);
    bool handleKey(QEvent* a_event);
    void playPictureAnimation();
    QPixmap GuiImage(QString const& a_name) const;

    QList<CTabItem*> m_tabs;
    int m_current = -1;
    int m_tabLines = 1;
    QGraphicsScene m_scene;
    QTimeLine* m_timeLine = nullptr;
    QGraphicsView* m_view = nullptr;
    QGraphicsPixmapItem* m_infoRect = nullptr;
    QGraphicsPixmapItem* m_avatarFrame = nullptr;
    QGraphicsPixmapItem* m_avatarPicture = nullptr;
    QGraphicsSvgItem* m_demoItem = nullptr;
    QGraphicsItemAnimation* m_demoAnimation = nullptr;
    QTimeLine* m_demoTimeLine = nullptr;
    QGraphicsItemGroup* m_avatarGroup = nullptr;
    bool m_itemsCreated = false;
    QGraphicsSimpleTextItem* m_captionItem = nullptr;
    QGraphicsItemAnimation* m_captionAnimation = nullptr;
    QGraphicsSimpleTextItem* m_statusItem = nullptr;
    // What the status line was last made of: it is measured again only when
    // that changes, not on each property change of a message.
    QString m_statusInputs;
    QGraphicsItemAnimation* m_statusAnimation = nullptr;
    QGraphicsSimpleTextItem* m_typingItem = nullptr;
    QGraphicsItemAnimation* m_typingAnimation = nullptr;
    QTimeLine* m_typingTimeLine = nullptr;
    Ptr<IImageRepository> m_imgRepository;
    Ptr<IGuiCore> m_guicore;
    QGraphicsSimpleTextItem* m_historyItem = nullptr;
    Ptr<IZylCore> m_core;
};
