/*
 * Shows the active account as one painted row and lets the user edit it in place. paintEvent hands
 * the account's values to the contact list's delegate and keeps the rectangles of avatar, caption
 * and status text; mouseReleaseEvent compares the click with these and opens the matching editor,
 * menu, window or settings page. The account is asked for anew at each use and can be null, so the
 * callers of zylAccount check it first.
 */
#include "accounteditor.h"

#include "contactlistfulldelegate.h"
#include "menus/statusmenu.h"
#include "menus/userstatuswindow.h"
#include <weftline/reference/asserter.h>
#include <zyl/controls/workarea.h>
#include <zyl/gui/iguicore.h>
#include <zyl/kernel/iaccountmanager.h>
#include <zyl/kernel/izylaccount.h>
#include <zyl/kernel/izylcore.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QStyleOptionViewItem>

namespace {

// The delegate's geometry for the header, larger than in the tree.
constexpr int kEditorAvatarSize = 40;
constexpr int kEditorSpacing = 5;
constexpr int kEditorTextScale = 85;
// The record kind the delegate draws a merged contact from.
constexpr int kZylContactRecord = 2;

} // namespace

CAccountEditor::CAccountEditor(Ptr<IGuiCore> a_guiCore, QWidget* a_parent)
    : QWidget(a_parent)
    , m_guiCore(a_guiCore)
    , m_delegate(nullptr)
    , m_captionEdit(new QLineEdit(this))
{
    m_captionEdit->setFrame(false);
    QPalette captionPalette = m_captionEdit->palette();
    QColor const window = palette().color(QPalette::Window);
    // All three groups are set, so the line blends with the window in each state.
    for (QPalette::ColorGroup const group : { QPalette::Active, QPalette::Inactive, QPalette::Disabled })
        captionPalette.setColor(group, QPalette::Base, window);
    m_captionEdit->setPalette(captionPalette);
    m_captionEdit->hide();
    // Loss of focus and key presses of the line arrive in eventFilter, which stores the text and
    // closes the line.
    m_captionEdit->installEventFilter(this);

    ZYL_ASSERT(m_guiCore);
    m_delegate = new CContactListFullDelegate(m_guiCore->zylCore(), this);
    m_delegate->m_avatarSize = kEditorAvatarSize;
    m_delegate->m_statusWidth = kEditorSpacing;
    m_delegate->m_avatarSpacing = kEditorSpacing;
    m_delegate->m_textSpacing = kEditorSpacing;
    m_delegate->m_textScale = kEditorTextScale;
    // The signal and slot are matched by their text at run time, so a misspelt name compiles and
    // shows only when connect returns false.
    if (Ptr<IZylAccount> const account = zylAccount())
        ZYL_ASSERT(connect(account->getQObject(), SIGNAL(updateProperties()), this, SLOT(updateData())));
}

Ptr<IZylAccount> CAccountEditor::zylAccount() const
{
    Ptr<IZylCore> const pCore = m_guiCore->zylCore();
    ZYL_ASSERT(pCore);
    Ptr<IAccountManager> const accounts = pCore->accountManager();
    return accounts ? accounts->activeZylAccount() : Ptr<IZylAccount>();
}

QSize CAccountEditor::sizeHint() const
{
    return QSize(0, 45);
}

QSize CAccountEditor::minimumSizeHint() const
{
    // The width depends on the height, so the current one is used once it exceeds 45.
    int const height = qMax(this->height(), sizeHint().height());
    QRect const status = m_delegate->zylContactStatusRect(QRect(QPoint(0, 0), QPoint(0, height - 2)));
    // rowRect ends at width() - 2, hence the 2: a status rectangle whose right edge is at 50 needs
    // a width of 52.
    return QSize(status.right() + 2, sizeHint().height());
}

// The minimum width follows from the height, so only a change of height has to reach the layout.
void CAccountEditor::resizeEvent(QResizeEvent* a_event)
{
    QWidget::resizeEvent(a_event);
    // The avatar is as wide as the row is high.
    if (a_event->oldSize().height() != height())
        updateGeometry();
}

// On a screen from 0 to 1920, a window 300 wide wanted at 1800 moves to 1620. One 2000 wide would
// land at -80, and the last step brings it to 0, so its left edge shows.
QPoint CAccountEditor::clampedToScreen(QPoint a_wanted, QSize const& a_size, QRect const& a_screen)
{
    QPoint place = a_wanted;
    if (place.x() + a_size.width() > a_screen.x() + a_screen.width())
        place.setX(a_screen.x() + a_screen.width() - a_size.width());
    if (place.y() + a_size.height() > a_screen.y() + a_screen.height())
        place.setY(a_screen.y() + a_screen.height() - a_size.height());
    return QPoint(qMax(place.x(), 0), qMax(place.y(), 0));
}

QRect CAccountEditor::rowRect() const
{
    // A QRect built from two points includes both: a width of 200 gives columns 0 to 198, leaving
    // the last one free.
    return QRect(QPoint(0, 0), QPoint(width() - 2, height() - 2));
}

QRect CAccountEditor::statusRect() const
{
    return m_delegate->zylContactStatusRect(rowRect());
}

void CAccountEditor::updateData()
{
    update();
}

void CAccountEditor::onStatusChangedByUser(ContactStatus a_status)
{
    if (Ptr<IZylAccount> const account = zylAccount())
        account->setStatus(a_status);
}

void CAccountEditor::paintEvent(QPaintEvent*)
{
    Ptr<IZylAccount> const account = zylAccount();
    if (!account)
        return;
    QPainter painter(this);
    QColor const window = QApplication::palette().color(QPalette::Window);
    painter.setPen(window);
    painter.setBrush(window);
    painter.drawRect(rect());
    // The values have no names, only places, so their order is part of the agreement with the
    // delegate.
    QList<QVariant> const record { kZylContactRecord, account->caption(), account->status().value(), 0, 0,
        account->avatar(), account->statusIcon(), account->statusTextHeader(), account->statusText() };
    QStyleOptionViewItem option;
    option.initFrom(this);
    QRect const row = rowRect();
    option.rect = row;
    m_delegate->paintZylContact(&painter, option, record, false, false);
    // Kept from the last painting, so that a click is judged by what is on the screen.
    m_avatarRect = m_delegate->zylContactAvatarRect(row);
    m_captionRect = m_delegate->zylContactCaptionRect(row);
    m_statusTextRect = m_delegate->zylContactUserStatusTextRect(row);
}

void CAccountEditor::mousePressEvent(QMouseEvent* a_event)
{
    if (a_event->button() == Qt::LeftButton && !m_captionRect.contains(a_event->pos()))
        m_captionEdit->hide();
    QWidget::mousePressEvent(a_event);
}

void CAccountEditor::mouseReleaseEvent(QMouseEvent* a_event)
{
    QWidget::mouseReleaseEvent(a_event);
    Ptr<IZylAccount> const account = zylAccount();
    if (!account)
        return;
    QPoint const at = a_event->pos();
    Qt::MouseButton const button = a_event->button();
    // The status area answers to both buttons and is tested first; the other areas need the left
    // one.
    if ((button == Qt::LeftButton || button == Qt::RightButton) && statusRect().contains(at)) {
        showStatusMenu(account);
        return;
    }
    if (button != Qt::LeftButton)
        return;
    if (m_captionRect.contains(at))
        editCaption(account);
    else if (m_statusTextRect.contains(at))
        showUserStatusWindow();
    else if (m_avatarRect.contains(at))
        m_guiCore->openSettings(AccountsSettingsTab, true);
}

void CAccountEditor::editCaption(Ptr<IZylAccount> const& a_account)
{
    m_captionEdit->setText(a_account->caption());
    m_captionEdit->setGeometry(m_captionRect.adjusted(-1, 0, 0, 0));
    m_captionEdit->show();
    // Comes after show, as a hidden line does not take the focus, whose loss later stores the
    // text.
    m_captionEdit->setFocus();
}

void CAccountEditor::showStatusMenu(Ptr<IZylAccount> const& a_account)
{
    QRect const bar = statusRect();
    auto* const menu = new CStatusMenu(a_account, nullptr);
    menu->move(mapToGlobal(bar.bottomLeft()));
    menu->setStripeWidth(bar.width());
    menu->show();
}

void CAccountEditor::showUserStatusWindow()
{
    auto* const window = new CUserStatusWindow(m_guiCore->zylCore());
    // bottomLeft lies on the widget's last pixel row, so the 1 places the window directly beneath
    // it.
    QPoint const wanted(mapToGlobal(m_statusTextRect.topLeft()).x(), mapToGlobal(rect().bottomLeft()).y() + 1);
    window->move(clampedToScreen(wanted, window->size(), NControls::workArea()));
    window->show();
}

bool CAccountEditor::eventFilter(QObject* a_watched, QEvent* a_event)
{
    if (a_watched != m_captionEdit)
        return QWidget::eventFilter(a_watched, a_event);
    if (a_event->type() == QEvent::FocusOut) {
        if (Ptr<IZylAccount> const account = zylAccount())
            account->setCaption(m_captionEdit->text());
        m_captionEdit->hide();
    } else if (a_event->type() == QEvent::KeyPress) {
        int const key = static_cast<QKeyEvent*>(a_event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape)
            m_captionEdit->hide();
    }
    // The line still has to handle the event itself, so it is not filtered out.
    return false;
}
