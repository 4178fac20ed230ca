#pragma once

#include <weftline/reference/ptr.h>
#include <zyl/gui/iguicore.h>
#include <zyl/protocol/protocolrecords.h>

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QWidget>

class CContactListFullDelegate;
class IZylAccount;
class QLineEdit;

// The header of the contact list window: the active Zyl account drawn as a
// merged-contact row. Its caption is edited in place, its status bar opens
// the status menu, its user status the user status window and its avatar
// the accounts page of the settings.
class CAccountEditor : public QWidget
{
    Q_OBJECT
public:
    CAccountEditor(Ptr<IGuiCore> a_guiCore, QWidget* a_parent);

    Ptr<IZylAccount> zylAccount() const;
    QSize sizeHint() const override;
    // As wide as the avatar and the status bar beside it, at the height
    // the header gives: a narrow window had the controls over the avatar.
    QSize minimumSizeHint() const override;

    // Where a pop-up of the size goes at the wanted point: moved inside the
    // screen's right and bottom edges, then to no negative coordinate.
    static QPoint clampedToScreen(QPoint a_wanted, QSize const& a_size, QRect const& a_screen);

    QLineEdit* captionEdit() const { return m_captionEdit; }
    QRect const& avatarRect() const { return m_avatarRect; }
    QRect const& captionRect() const { return m_captionRect; }
    QRect const& statusTextRect() const { return m_statusTextRect; }
    // The status bar, where both buttons open the status menu.
    QRect statusRect() const;

signals:
    void statusChanged(int a_newStatus);

public slots:
    void updateData();
    void onStatusChangedByUser(ContactStatus a_status);

protected:
    bool eventFilter(QObject* a_watched, QEvent* a_event) override;
    void mousePressEvent(QMouseEvent* a_event) override;
    void mouseReleaseEvent(QMouseEvent* a_event) override;
    void paintEvent(QPaintEvent* a_event) override;
    void resizeEvent(QResizeEvent* a_event) override;

private:
    QRect rowRect() const;
    void editCaption(Ptr<IZylAccount> const& a_account);
    void showStatusMenu(Ptr<IZylAccount> const& a_account);
    void showUserStatusWindow();

    Ptr<IGuiCore> m_guiCore;
    CContactListFullDelegate* m_delegate;
    QLineEdit* m_captionEdit;
    QRect m_avatarRect;
    QRect m_captionRect;
    QRect m_statusTextRect;
};
