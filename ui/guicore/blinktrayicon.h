#pragma once

#include <weftline/reference/ptr.h>
#include <zyl/kernel/izylcontact.h>

#include <QHash>
#include <QIcon>
#include <QSystemTrayIcon>
#include <QTimer>

#include <memory>

class CBlinkItem;
class CZylMenu;
class QAction;

// A second tray icon that blinks while contacts have unread messages; its
// menu lists them.
class CBlinkTrayIcon : public QSystemTrayIcon
{
    Q_OBJECT
public:
    CBlinkTrayIcon(QObject* a_parent, QString const& a_iconFile);
    ~CBlinkTrayIcon() override;

    // Requires a contact.
    void addSender(Ptr<IZylContact> const& a_contact);
    // One of the senders, null when there is none.
    Ptr<IZylContact> anySender() const;

signals:
    void contactTriggered(ZylContactPtr a_sender);

public slots:
    void removeSender(ZylContactPtr a_sender);

protected slots:
    // Swaps picture and blank.
    void onBlinkTimer();
    void onMenuTriggered();

private:
    // Shows or hides the icon once the event loop turns: a sender who is
    // read in the turn that added it (an open chat) never shows it, and the
    // tray sees no window come and go.
    void queueVisibility();
    void applyVisibility();

    QHash<Ptr<IZylContact>, std::shared_ptr<CBlinkItem>> m_items;
    QHash<Ptr<IZylContact>, QAction*> m_actions;
    std::unique_ptr<CZylMenu> m_menu;
    QIcon m_blankIcon;
    QIcon m_icon;
    QTimer m_timer;
    bool m_iconShown = false;
    bool m_visibilityQueued = false;
};
