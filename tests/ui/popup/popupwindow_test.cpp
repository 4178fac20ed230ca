/*
 * Checks the base pop-up and the pool that places it: stacking, identity, ownership, window flags
 * and opacity. Boxes of 300 x 150 on a 1280 x 800 work area make the expected places plain
 * arithmetic, starting at (980, 650). The pool lists corner pop-ups, refuses repeated identities
 * and deletes what it still lists, while centred, closed or refused ones are left to the test. The
 * host supplies the link from beforeClose to the pool's removal, and two tests use a bare pool to
 * see what happens without it.
 */
#include "fakes/popup_fakes.h"
#include "fakes/popup_host.h"
#include "support/qt_printers.h"
#include <zyl/popup/popupwindow.h>
#include <zyl/popup/popupwindowspool.h>
#include <zyl/settings/settingnames.h>

#include <gtest/gtest.h>

#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTimeLine>

namespace {

// A pop-up of a fixed size under an identity the test gives.
class CBoxPopup : public CPopupWindow
{
public:
    CBoxPopup(Ptr<IGuiCore> const& a_gui, QString a_id, PopupPosition a_position = RightBottom)
        : CPopupWindow(a_gui, a_position, QString())
        , m_id(std::move(a_id))
    {
        // The fixed size fixes the stack's steps: 150 upwards within a column, and the first top
        // left corner at 1280 - 300 = 980 and 800 - 150 = 650.
        setFixedSize(300, 150);
    }
    QString id() const override { return m_id; }
    using CPopupWindow::setOpacityFollowsTimeLine;

private:
    QString m_id;
};

class PopupWindowTest : public testing::Test
{
protected:
    // The guarded pointer lets a test outlive the pop-up. While the pool lists it the pool deletes
    // it; a test that closes or centres one has to delete it itself.
    QPointer<CBoxPopup> show(QString const& a_id, CPopupWindow::PopupPosition a_position = CPopupWindow::RightBottom)
    {
        auto* popup = new CBoxPopup(world.gui, a_id, a_position);
        host.showPopup(popup);
        return popup;
    }

    CGuiWorld world;
    // Declared after world and so destroyed before it: the pool deletes its remaining pop-ups
    // while the world they were made with still exists.
    CPopupHost host;
};

} // namespace

TEST_F(PopupWindowTest, stacksUpwardsThenInColumnsToTheLeft)
{
    // Five boxes fit one column: 650, 500, 350, 200 and 50. A sixth would start at -100, so it
    // opens the next column at 980 - 300 = 680, again from the bottom.
    QList<QPoint> const expected
        = { { 980, 650 }, { 980, 500 }, { 980, 350 }, { 980, 200 }, { 980, 50 }, { 680, 650 }, { 680, 500 } };
    for (int index = 0; index < expected.size(); ++index) {
        QPointer<CBoxPopup> const popup = show(QStringLiteral("box%1").arg(index));
        EXPECT_EQ(popup->frameGeometry().topLeft(), expected[index]) << index;
        EXPECT_TRUE(popup->isVisible());
    }
    EXPECT_EQ(host.pool.popups().size(), expected.size());
}

TEST_F(PopupWindowTest, aWiderWidthSettingMovesTheColumnLeft)
{
    world.settings->setSetting(NSettings::NNotification::width, 400, NSettings::NNotification::groupName);
    QPointer<CBoxPopup> const popup = new CBoxPopup(world.gui, QStringLiteral("box"));
    popup->setFixedSize(300, 150);
    host.showPopup(popup);
    // The column takes its width from the setting, not from the box, which is still 300 wide: 1280
    // - 400 = 880.
    EXPECT_EQ(popup->frameGeometry().topLeft(), QPoint(880, 650));
}

TEST_F(PopupWindowTest, refusesASecondPopupOfAListedIdentity)
{
    QPointer<CBoxPopup> const first = show(QStringLiteral("same"));
    auto* second = new CBoxPopup(world.gui, QStringLiteral("same"));
    QPointer<CBoxPopup> const guard = second;
    host.showPopup(second);
    EXPECT_FALSE(second->isVisible());
    EXPECT_EQ(host.pool.popups(), QList<CPopupWindow*>({ first.data() }));
    EXPECT_EQ(first->frameGeometry().topLeft(), QPoint(980, 650));
    // A refused pop-up never enters the list, so the pool won't delete it.
    delete second;
}

TEST_F(PopupWindowTest, questionsAreNeverMerged)
{
    // This identity is exempt from the duplicate check, so two pop-ups that share it are both
    // listed and stacked, the second 150 above the first.
    QPointer<CBoxPopup> const first = show(QStringLiteral("anyQuestion"));
    QPointer<CBoxPopup> const second = show(QStringLiteral("anyQuestion"));
    EXPECT_TRUE(second->isVisible());
    EXPECT_EQ(host.pool.popups().size(), 2);
    EXPECT_EQ(second->frameGeometry().topLeft(), QPoint(980, 500));
}

TEST_F(PopupWindowTest, aCentredPopupIsShownWithoutBeingListed)
{
    QPointer<CBoxPopup> const popup = show(QStringLiteral("centre"), CPopupWindow::Center);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_TRUE(host.pool.popups().isEmpty());
    // The host still passes the closing on to the pool, so removing a pop-up that is not listed
    // must do no harm.
    popup->close();
    EXPECT_TRUE(host.pool.popups().isEmpty());
    delete popup;
}

TEST_F(PopupWindowTest, aHiddenListedPopupIsSkippedWhenTheNextIsPlaced)
{
    // No owner takes the hidden one off the list here.
    CPopupWindowsPool pool;
    auto* first = new CBoxPopup(world.gui, QStringLiteral("a"));
    auto* second = new CBoxPopup(world.gui, QStringLiteral("b"));
    auto* third = new CBoxPopup(world.gui, QStringLiteral("c"));
    pool.addPopup(first);
    pool.addPopup(second);
    second->hide();
    pool.addPopup(third);
    // The hidden box is still listed but takes up no room, so the third lands at 500, where the
    // second stood, and not at 350.
    EXPECT_EQ(third->frameGeometry().topLeft(), QPoint(980, 500));
    EXPECT_EQ(pool.popups().size(), 3);
}

// The ones above a pop-up that goes move down into its place: the stack
// keeps no gap.
TEST_F(PopupWindowTest, aPopupThatGoesLeavesTheListAndTheOthersCloseTheGap)
{
    QPointer<CBoxPopup> const first = show(QStringLiteral("a"));
    QPointer<CBoxPopup> const second = show(QStringLiteral("b"));
    QPointer<CBoxPopup> const third = show(QStringLiteral("c"));
    // Closing emits beforeClose, the host removes the pop-up, and the pool places the rest again:
    // the third drops from 350 to 500, then to 650 once the first is gone.
    second->close();
    EXPECT_EQ(host.pool.popups(), QList<CPopupWindow*>({ first.data(), third.data() }));
    EXPECT_EQ(first->frameGeometry().topLeft(), QPoint(980, 650));
    EXPECT_EQ(third->frameGeometry().topLeft(), QPoint(980, 500));
    first->close();
    EXPECT_EQ(third->frameGeometry().topLeft(), QPoint(980, 650));
    QPointer<CBoxPopup> const fourth = show(QStringLiteral("d"));
    EXPECT_EQ(fourth->frameGeometry().topLeft(), QPoint(980, 500));
    // Closed pop-ups have left the list and are the test's to delete; the third and fourth are
    // still listed and go with the pool.
    delete first;
    delete second;
}

// A window in the corner (the contact list) keeps the stack beside it, on
// the side with room; a window elsewhere changes nothing; with no room
// beside it the pop-up sits on its middle.
TEST_F(PopupWindowTest, theStackStandsClearOfTheWindowInTheCorner)
{
    struct Case
    {
        QRect window;
        QPoint first;
    };
    // The first window fills the corner, so the column moves to 1030 - 300 = 730. The second ends
    // at x = 400 and the third is empty, so neither matters. The last leaves only 100 free at the
    // left: its QRect centre is (689, 399), and taking off half the box, 150 and 75, gives (539,
    // 324).
    for (Case const& checked :
        { Case { QRect(1030, 100, 250, 700), QPoint(730, 650) }, Case { QRect(0, 300, 400, 500), QPoint(980, 650) },
            Case { QRect(), QPoint(980, 650) }, Case { QRect(100, 0, 1180, 800), QPoint(539, 324) } }) {
        SCOPED_TRACE(checked.window.x());
        CPopupHost own;
        // Capturing by reference is enough because the pool lives no longer than this pass of the
        // loop.
        own.pool.setKeepClearOf([&checked] { return QList<QRect> { checked.window }; });
        auto* const popup = new CBoxPopup(world.gui, QStringLiteral("box"));
        own.showPopup(popup);
        EXPECT_EQ(popup->frameGeometry().topLeft(), checked.first);
    }
}

// A list at the left edge keeps its header and buttons: the columns stop
// short of it, and a pop-up with no free place left stands over the first
// pop-up, never over the list.
TEST_F(PopupWindowTest, noPopupCoversAListAtTheLeftEdge)
{
    QRect const list(0, 0, 250, 800);
    host.pool.setKeepClearOf([list] { return QList<QRect> { list }; });
    QList<QPointer<CBoxPopup>> shown;
    // The columns at 980, 680 and 380 hold five boxes each. A fourth at 80 would reach under the
    // list, which ends at x = 250, so the sixteenth goes back to the first place.
    for (int index = 0; index < 16; ++index) {
        shown.append(show(QStringLiteral("box%1").arg(index)));
        EXPECT_FALSE(shown.last()->frameGeometry().intersects(list)) << index;
    }
    EXPECT_EQ(shown.at(10)->frameGeometry().topLeft(), QPoint(380, 650));
    EXPECT_EQ(shown.at(15)->frameGeometry().topLeft(), QPoint(980, 650));
}

// A modal dialog keeps its buttons: pop-ups take the places below and
// above it, then the next column; when it goes they close up again.
TEST_F(PopupWindowTest, popupsLeaveAModalDialogFreeAndComeBackWhenItGoes)
{
    QList<QRect> windows { QRect(400, 200, 500, 400) };
    // The windows are captured by reference, so a later change to the list is what the pool reads
    // the next time it asks.
    host.pool.setKeepClearOf([&windows] { return windows; });
    QList<QPointer<CBoxPopup>> shown;
    for (int index = 0; index < 8; ++index)
        shown.append(show(QStringLiteral("box%1").arg(index)));
    // The dialog covers x 400 to 899 and y 200 to 599. The column at 980 misses it; at 680 only
    // 650 and 50 are clear, as a box at 500 would overlap its lower edge. The eighth box therefore
    // moves on to 380.
    QList<QPoint> const expected { { 980, 650 }, { 980, 500 }, { 980, 350 }, { 980, 200 }, { 980, 50 }, { 680, 650 },
        { 680, 50 }, { 380, 650 } };
    for (int index = 0; index < expected.size(); ++index)
        EXPECT_EQ(shown.at(index)->frameGeometry().topLeft(), expected.at(index)) << index;
    windows.clear();
    // Clearing the windows moves nothing by itself; the pool has to be told to place the stack
    // again.
    host.pool.restack();
    EXPECT_EQ(shown.at(6)->frameGeometry().topLeft(), QPoint(680, 500));
    EXPECT_EQ(shown.at(7)->frameGeometry().topLeft(), QPoint(680, 350));
}

// Pop-ups are tool windows: the window manager keeps them out of the
// taskbar.
TEST_F(PopupWindowTest, popupsAreToolWindows)
{
    for (CPopupWindow::PopupPosition const position : { CPopupWindow::RightBottom, CPopupWindow::Center }) {
        CBoxPopup popup(world.gui, QStringLiteral("box"), position);
        // Qt::Tool shares bits with other window types, so the type is compared under the mask;
        // testing the flag alone could also accept a different type.
        EXPECT_EQ(popup.windowFlags() & Qt::WindowType_Mask, Qt::Tool) << position;
    }
}

TEST_F(PopupWindowTest, thePoolDeletesWhatItStillLists)
{
    QPointer<CBoxPopup> popup;
    {
        CPopupWindowsPool pool;
        popup = new CBoxPopup(world.gui, QStringLiteral("a"));
        pool.addPopup(popup);
    }
    EXPECT_TRUE(popup.isNull());
}

TEST_F(PopupWindowTest, aPopupDeletedWhileListedIsNotDeletedAgain)
{
    // As the GUI core deletes its message pop-up before its pool.
    auto* popup = new CBoxPopup(world.gui, QStringLiteral("a"));
    {
        CPopupWindowsPool pool;
        pool.addPopup(popup);
        delete popup;
        // Deleting a listed pop-up must take it off the list at once, or the pool's destructor
        // would delete it a second time.
        EXPECT_TRUE(pool.popups().isEmpty());
    }
}

TEST_F(PopupWindowTest, windowFlagsFollowThePosition)
{
    CBoxPopup corner(world.gui, QStringLiteral("a"));
    EXPECT_TRUE(corner.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(corner.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    CBoxPopup centre(world.gui, QStringLiteral("b"), CPopupWindow::Center);
    EXPECT_FALSE(centre.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(centre.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(corner.frameStyle(), int(QFrame::StyledPanel));
}

TEST_F(PopupWindowTest, opacityRisesWithTheTimeLineUpToTheTransparencySetting)
{
    CBoxPopup popup(world.gui, QStringLiteral("a"));
    double const step = 1.0 / 255;
    EXPECT_NEAR(popup.windowOpacity(), 0.01, step);
    EXPECT_FALSE(popup.timeLine()->state() == QTimeLine::Running);
    popup.updateStep(0.5);
    EXPECT_NEAR(popup.windowOpacity(), 0.5, step);
    // The time line's value is used as the opacity until it meets the limit: 0.5 stays 0.5, 0.95
    // is cut to 0.9, and with the setting at 40 the same 0.95 gives 0.4.
    popup.updateStep(0.95);
    EXPECT_NEAR(popup.windowOpacity(), 0.9, step);
    world.settings->setSetting(NSettings::NNotification::transparency, 40, NSettings::NNotification::groupName);
    popup.updateStep(0.95);
    EXPECT_NEAR(popup.windowOpacity(), 0.4, step);
    popup.setOpacityFollowsTimeLine(false);
    // With the link to the time line off, a step to 0.1 leaves the opacity at 0.4.
    popup.updateStep(0.1);
    EXPECT_NEAR(popup.windowOpacity(), 0.4, step);
}

TEST_F(PopupWindowTest, closingAVisiblePopupTellsTwice)
{
    CBoxPopup popup(world.gui, QStringLiteral("a"));
    popup.show();
    QSignalSpy closing(&popup, &CPopupWindow::beforeClose);
    popup.close();
    // One close emits the signal twice, so whatever listens must bear a second call for the same
    // pop-up, as the host does when it asks the pool to remove it.
    ASSERT_EQ(closing.size(), 2);
    EXPECT_EQ(closing[0][0].value<CPopupWindow*>(), &popup);
}

TEST_F(PopupWindowTest, aPopupDoesNotKeepTheGuiCoreAlive)
{
    CBoxPopup popup(world.gui, QStringLiteral("a"));
    weak_link<IGuiCore> const gui(Ptr<IGuiCore>(world.gui));
    // Both strong references the test knows of are dropped. The weak link then reads empty only if
    // the pop-up holds no strong one of its own.
    world.application->gui = nullptr;
    world.gui = nullptr;
    EXPECT_FALSE(*gui);
    EXPECT_FALSE(popup.guiCore());
    // Without a GUI core there is nobody to centre the window, but the call must still return and
    // record the new position.
    popup.moveToCenter();
    EXPECT_EQ(popup.popupPosition(), CPopupWindow::Center);
    EXPECT_EQ(popup.application(), Ptr<IZylApplication>(world.application));
}

TEST_F(PopupWindowTest, moveToCenterAsksTheGuiCore)
{
    CBoxPopup popup(world.gui, QStringLiteral("a"));
    popup.moveToCenter();
    EXPECT_EQ(popup.popupPosition(), CPopupWindow::Center);
    // The pop-up doesn't compute its own centre: it passes itself to the GUI core, whose record
    // holds exactly this widget.
    QList<QPointer<QWidget>> const centred = world.gui->takeCentred();
    ASSERT_EQ(centred.size(), 1);
    EXPECT_EQ(centred[0], &popup);
}
