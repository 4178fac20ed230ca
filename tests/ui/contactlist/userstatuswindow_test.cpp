/*
 * Exercises the pop-up in which the user picks a status icon and writes a header and a text. The
 * fixture fills the fake account before it builds the window, so that the window has a status to
 * start from. Tests act through Qt events and the child widgets, and read the result from the
 * window or from the account's xStatuses. Closing only posts the deletion, so the tests that check
 * it deliver the DeferredDelete events themselves.
 */
#include "ui/contactlist/fakes/status_world.h"

#include "menus/userstatuswindow.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTextEdit>

namespace {

// Sends the release alone, with no press before it, so the grid must choose on release. The fourth
// argument is the buttons still held, hence none. sendEvent delivers at once, and the caller can
// check the result on the next line.
void releaseAt(QWidget* a_widget, QPoint const& a_position)
{
    QMouseEvent release(QEvent::MouseButtonRelease, a_position, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(a_widget, &release);
}

// Finds a button by its exact caption, at any depth below the window; null if no button carries
// it.
QPushButton* buttonNamed(QWidget const* a_window, QString const& a_text)
{
    for (QPushButton* const button : a_window->findChildren<QPushButton*>()) {
        if (button->text() == a_text)
            return button;
    }
    return nullptr;
}

class UserStatusWindowTest : public testing::Test
{
protected:
    UserStatusWindowTest()
    {
        world.zylAccount->m_statusIcon = 12;
        world.zylAccount->m_header = QStringLiteral("Кино");
        world.zylAccount->m_text = QStringLiteral("в восемь");
        window = new CUserStatusWindow(world.core);
    }
    // The window may have closed and deleted itself by now; the QPointer is then null and the
    // delete does nothing. Deletions still posted are delivered here, while the world the windows
    // were built on is alive.
    ~UserStatusWindowTest() override
    {
        delete window;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QLineEdit* header() const { return window->findChild<QLineEdit*>(); }
    QTextEdit* text() const { return window->findChild<QTextEdit*>(); }

    CStatusWorld world;
    QPointer<CUserStatusWindow> window;
};

TEST_F(UserStatusWindowTest, StartsWithTheAccountsExtendedStatusInItsLayout)
{
    EXPECT_EQ(window->size(), QSize(183, 245));
    EXPECT_TRUE(window->windowFlags() & Qt::Popup);
    EXPECT_TRUE(window->testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_EQ(window->iconIndex(), 12);
    EXPECT_EQ(header()->text(), "Кино");
    EXPECT_EQ(text()->toPlainText(), "в восемь");
    // QRect built from two points includes both corners: x from 5 to 177 is 173 pixels, which
    // leaves 5 free on the right of the 183 wide window.
    EXPECT_EQ(header()->geometry(), QRect(QPoint(5, 120), QPoint(177, 139)));
    EXPECT_EQ(text()->geometry(), QRect(QPoint(5, 145), QPoint(177, 214)));
    EXPECT_EQ(text()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QPushButton* const ok = buttonNamed(window, "Ок");
    QPushButton* const cancel = buttonNamed(window, "Отмена");
    ASSERT_TRUE(ok && cancel);
    EXPECT_TRUE(ok->isDefault());
    EXPECT_EQ(ok->geometry(), QRect(QPoint(5, 220), QPoint(88, 239)));
    EXPECT_EQ(cancel->geometry(), QRect(QPoint(93, 220), QPoint(177, 239)));
}

TEST_F(UserStatusWindowTest, AClickInTheGridChoosesItsCell)
{
    struct Case
    {
        QPoint click;
        int index;
    };
    // Cells lie 21 pixels apart, eight to a row. (73, 73) is column 3 of row 3, so 3 * 8 + 3 = 27.
    // (160, 100) is column 7 of row 4, which would be 39; cells past the last one count as 34, the
    // choice of no icon.
    Case const cases[] = {
        { { 10, 10 }, 0 },
        { { 5, 10 }, 0 },
        { { 31, 10 }, 1 },
        { { 10, 31 }, 8 },
        { { 73, 73 }, 27 },
        { { 160, 100 }, 34 },
        { { 167, 109 }, 34 },
        // Outside the grid nothing changes.
        { { 170, 50 }, 34 },
        { { 50, 112 }, 34 },
    };
    for (Case const& each : cases) {
        SCOPED_TRACE(each.click.x());
        SCOPED_TRACE(each.click.y());
        releaseAt(window, each.click);
        EXPECT_EQ(window->iconIndex(), each.index);
    }
}

TEST_F(UserStatusWindowTest, OkSavesTheChoiceAndCloses)
{
    struct Case
    {
        QPoint click;
        int icon;
    };
    // The click at (160, 100) chooses cell 34, no icon, which is saved as -1; other cells are
    // saved under their own index.
    Case const cases[] = {
        { { 160, 100 }, -1 },
        { { 31, 10 }, 1 },
    };
    for (Case const& each : cases) {
        SCOPED_TRACE(each.icon);
        world.zylAccount->xStatuses.clear();
        window = new CUserStatusWindow(world.core);
        window->show();
        releaseAt(window, each.click);
        header()->setText(QStringLiteral("Дома"));
        text()->setPlainText(QStringLiteral("до вечера"));
        buttonNamed(window, "Ок")->click();
        ASSERT_EQ(world.zylAccount->xStatuses.size(), 1u);
        EXPECT_EQ(
            world.zylAccount->xStatuses.front(), std::make_tuple(each.icon, QString("Дома"), QString("до вечера")));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(window.isNull());
    }
}

TEST_F(UserStatusWindowTest, CancelAndAClickElsewhereCloseWithoutSaving)
{
    window->show();
    releaseAt(window, { 10, 10 });
    buttonNamed(window, "Отмена")->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());

    window = new CUserStatusWindow(world.core);
    window->show();
    // A pop-up loses its state by closing; the deletion follows.
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
    EXPECT_TRUE(world.zylAccount->xStatuses.empty());
}

TEST_F(UserStatusWindowTest, WithoutAnActiveAccountItStartsEmptyAndSavesNothing)
{
    // The fixture's window was built with an active account, so it is replaced by one built after
    // the account is gone.
    delete window;
    world.accounts->active = nullptr;
    window = new CUserStatusWindow(world.core);
    EXPECT_TRUE(header()->text().isEmpty());
    EXPECT_EQ(window->iconIndex(), 34);
    buttonNamed(window, "Ок")->click();
    EXPECT_TRUE(world.zylAccount->xStatuses.empty());
}

TEST_F(UserStatusWindowTest, TabInTheTextMovesToOk)
{
    window->show();
    window->activateWindow();
    text()->setFocus();
    // A QTextEdit left to itself takes Tab as a character. The unchanged text below shows that the
    // window caught the key before that.
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QCoreApplication::sendEvent(text(), &tab);
    EXPECT_TRUE(tab.isAccepted());
    EXPECT_EQ(text()->toPlainText(), "в восемь");
    EXPECT_EQ(window->focusWidget(), buttonNamed(window, "Ок"));
}

TEST_F(UserStatusWindowTest, ShowingFocusesTheHeader)
{
    window->show();
    EXPECT_EQ(window->focusWidget(), header());
}

TEST_F(UserStatusWindowTest, PaintsTheIconsOfTheGridAndMarksTheChoice)
{
    QImage icon(16, 16, QImage::Format_ARGB32);
    icon.fill(QColor(0, 0, 255));
    QDir().mkpath(world.home.path() + "/status");
    // Icons 0 to 33 get a file and 34 gets none. The fixture built the window before these files
    // existed, so the icons must be read after construction for them to show.
    for (int index = 0; index < 34; ++index)
        icon.save(QStringLiteral("%1/status/%2.png").arg(world.home.path()).arg(index));
    QImage const picture = window->grab().toImage();
    // Index 12: column 4, row 1.
    EXPECT_EQ(picture.pixelColor(10 + 21 * 4 + 8, 10 + 21 + 8), QColor(0, 0, 255));
    EXPECT_EQ(picture.pixelColor(10 + 21 * 7 + 8, 10 + 21 * 3 + 8), QColor(0, 0, 255));
    // The last cell stands for no icon.
    EXPECT_EQ(picture.pixelColor(10 + 21 * 2 + 8, 10 + 21 * 4 + 8), QColor(Qt::white));
    // The icon of column 4 starts at x = 10 + 21 * 4 = 94, so x = 92 lies just left of it, on the
    // mark around the chosen cell. The next check takes the same spot of column 3, which is
    // unmarked.
    EXPECT_EQ(picture.pixelColor(21 * 4 + 8, 21 + 16), QColor(200, 200, 200));
    EXPECT_NE(picture.pixelColor(21 * 3 + 8, 21 + 16), QColor(200, 200, 200));
}

} // namespace
