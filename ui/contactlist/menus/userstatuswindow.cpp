/*
 * Shows a fixed-size pop-up with a painted icon grid above two edit fields and two buttons. The
 * constructor loads the active account's icon and texts; clicks in the grid change just
 * m_iconIndex, which paintEvent frames, and nothing reaches the account until saveStatus runs. The
 * grid is not made of widgets, so painting and hit-testing must use the same cell size and origin.
 * The active account is looked up anew when saving, so the status goes to whichever account is
 * active then.
 */
#include "userstatuswindow.h"

#include "graphicsitems/guipixmap.h"

#include <weftline/reference/asserter.h>
#include <zyl/application/iimagepathresolver.h>
#include <zyl/application/izylapplication.h>
#include <zyl/kernel/iaccountmanager.h>
#include <zyl/kernel/izylaccount.h>
#include <zyl/kernel/izylcore.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTextEdit>

namespace {

constexpr int kWidth = 183;
constexpr int kHeight = 245;
constexpr int kColumns = 8;
constexpr int kRows = 5;
constexpr int kCell = 21;
// The grid has 8 * 5 = 40 cells; icons fill indexes 0 to 33, and index 34, the first empty cell,
// means no status.
constexpr int kIconCount = 34;
// Both corners are inside the area. It starts 5 pixels left of the first icon, and its right and
// bottom edges still fall into column 7 and row 4.
QRect const kIconArea(QPoint(5, 10), QPoint(167, 109));
QColor const kFrameColour(180, 180, 180);
QColor const kSelectionColour(200, 200, 200);

QString const kLineStyle = QStringLiteral("QLineEdit { border: 1px solid rgb(180, 180, 180); border-radius: 2px; "
                                          "padding: 0 8px; background: white; selection-background-color: darkgray;}");
QString const kTextStyle = QStringLiteral("QTextEdit { border: 1px solid rgb(180, 180, 180); border-radius: 2px; "
                                          "padding: 0 8px; background: white; selection-background-color: darkgray;}");
QString const kButtonStyle
    = QStringLiteral("QPushButton { border: 1px solid rgb(180, 180, 180); border-radius: 2px; background: white; }");

Ptr<IZylAccount> activeAccount(Ptr<IZylCore> const& a_core)
{
    // A null core or manager gives a null account, which callers must check.
    Ptr<IAccountManager> const manager = a_core ? a_core->accountManager() : Ptr<IAccountManager>();
    return manager ? manager->activeZylAccount() : Ptr<IZylAccount>();
}

QPushButton* makeButton(QWidget* a_parent, QString const& a_text, QRect const& a_geometry)
{
    QPushButton* const button = new QPushButton(a_text, a_parent);
    button->setStyleSheet(kButtonStyle);
    button->setGeometry(a_geometry);
    return button;
}

} // namespace

CUserStatusWindow::CUserStatusWindow(Ptr<IZylCore> const& a_core)
    : QWidget(nullptr, Qt::Popup)
    , m_core(a_core)
{
    setAttribute(Qt::WA_DeleteOnClose);
    // Promises Qt that paintEvent covers every pixel, so the background isn't erased first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(kWidth, kHeight);
    Ptr<IZylAccount> const account = activeAccount(m_core);

    m_headerEdit = new QLineEdit(this);
    m_headerEdit->setGeometry(QRect(QPoint(5, 120), QPoint(width() - 6, 139)));
    m_headerEdit->setStyleSheet(kLineStyle);
    m_textEdit = new QTextEdit(this);
    m_textEdit->setGeometry(QRect(QPoint(5, 145), QPoint(width() - 6, 214)));
    m_textEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_textEdit->setStyleSheet(kTextStyle);
    // Lets eventFilter catch Tab before the text field takes it as input.
    m_textEdit->installEventFilter(this);
    if (account) {
        m_headerEdit->setText(account->statusTextHeader());
        m_textEdit->setPlainText(account->statusText());
    }

    // The field spans x 5 to 177, so half is 173 / 2 = 86: the first button runs from 5 to 88, the
    // second from 93 to 86 + 88 + 3 = 177, flush with the fields.
    int const half = m_headerEdit->width() / 2;
    m_okButton
        = makeButton(this, QCoreApplication::translate("QObject", "Ок"), QRect(QPoint(5, 220), QPoint(half + 2, 239)));
    m_okButton->setDefault(true);
    ZYL_ASSERT(connect(m_okButton, &QPushButton::clicked, this, &CUserStatusWindow::okButtonPressed));
    int const okRight = m_okButton->geometry().right();
    m_cancelButton = makeButton(this, QCoreApplication::translate("QObject", "Отмена"),
        QRect(QPoint(okRight + 5, 220), QPoint(half + okRight + 3, 239)));
    ZYL_ASSERT(connect(m_cancelButton, &QPushButton::clicked, this, &CUserStatusWindow::cancelButtonPressed));

    // Without an account the index stays at kNoIconIndex. A negative icon is kept as it is: it
    // gets no frame and is saved unchanged.
    if (account)
        m_iconIndex = account->statusIcon();
}

void CUserStatusWindow::okButtonPressed()
{
    saveStatus();
    close();
}

void CUserStatusWindow::cancelButtonPressed()
{
    close();
}

void CUserStatusWindow::saveStatus()
{
    Ptr<IZylAccount> const account = activeAccount(m_core);
    if (!account)
        return;
    // The account takes -1 for no icon, while the grid uses its cell 34.
    int const icon = m_iconIndex == kNoIconIndex ? -1 : m_iconIndex;
    account->setXStatus(icon, m_headerEdit->text(), m_textEdit->toPlainText());
}

void CUserStatusWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(QPen(kFrameColour, 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    painter.setBrush(Qt::white);
    // The outline adds a pixel to the right and bottom: corners (0, 0) and (181, 243) paint all
    // 183 by 245 pixels, as the opaque attribute demands.
    painter.drawRect(QRect(QPoint(0, 0), QPoint(width() - 2, height() - 2)));
    painter.drawLine(5, 115, width() - 5, 115);

    painter.setPen(QPen(kSelectionColour, 2));
    painter.setBrush(Qt::NoBrush);
    // Index 10 is column 2, row 1: its frame runs from (50, 29) to (69, 48) around the 16-pixel
    // icon at (52, 31). Index 34 frames an empty cell.
    if (m_iconIndex >= 0) {
        int const column = m_iconIndex % kColumns;
        int const row = m_iconIndex / kColumns;
        painter.drawRect(
            QRect(QPoint(kCell * column + 8, kCell * row + 8), QPoint(kCell * column + 27, kCell * row + 27)));
    }

    Ptr<IImagePathResolver const> const paths = m_core ? m_core->imagePathResolver() : Ptr<IImagePathResolver const>();
    if (!paths)
        return;
    Ptr<IZylApplication> const application = m_core->application();
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            int const index = kColumns * row + column;
            // The remaining cells of the last row stay blank.
            if (index >= kIconCount)
                return;
            QPixmap const icon = NContactList::cachedPixmap(application, paths->statusIconPath(index), QSize(16, 16));
            painter.drawPixmap(10 + kCell * column, 10 + kCell * row, icon);
        }
    }
}

void CUserStatusWindow::mouseReleaseEvent(QMouseEvent* a_event)
{
    QPoint const position = a_event->pos();
    if (!kIconArea.contains(position))
        return;
    // At x = 5 the division gives -5 / 21 = 0, so the left margin belongs to column 0. The last
    // cell would be 7 + 8 * 4 = 39; the minimum turns it, like every cell past the icons, into 34.
    m_iconIndex = std::min((position.x() - 10) / kCell + kColumns * ((position.y() - 10) / kCell), kNoIconIndex);
    update();
}

void CUserStatusWindow::showEvent(QShowEvent* a_event)
{
    QWidget::showEvent(a_event);
    m_headerEdit->setFocus();
}

bool CUserStatusWindow::eventFilter(QObject* a_watched, QEvent* a_event)
{
    if (a_watched == m_textEdit && a_event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(a_event)->key() == Qt::Key_Tab) {
        // QTextEdit would insert a tab character; returning true swallows the key, so focus moves
        // on and the text stays unchanged.
        m_okButton->setFocus(Qt::TabFocusReason);
        return true;
    }
    return QWidget::eventFilter(a_watched, a_event);
}
