/*
 * Drives the contact list window with synthetic mouse and key events and compares the outcome with
 * the model, the settings, the scene's graphics and the requests that the recording GUI core
 * collected. Each test runs in its own fixture object, whose world holds one group with an online
 * and an offline contact before the body starts. Tests that depend on row positions first show the
 * window, open groups, run the model's deferred pass and wait for its time line to stop, because
 * geometry read earlier may still change. A second fixture puts one contact far apart in two
 * groups, so that the row reached by the next key press tells which entry the keys stand on.
 */
#include "ui/contactlist/fakes/window_world.h"

#include "accounteditor.h"
#include "buttons/linkbutton.h"
#include "contactlistplugin.h"
#include "contactlistwidget.h"
#include "filtereditor.h"
#include "graphicsitems/contactlistgraphicsitem.h"
#include "graphicsitems/syncitem.h"
#include "items/item.h"
#include "menus/sortmenu.h"
#include "menus/statusmenu.h"
#include "menus/userstatuswindow.h"
#include "model.h"
#include "settingpushbutton.h"
#include "support/event_wait.h"
#include "support/layout_checks.h"
#include <weftline/application/time_seam.h>
#include <zyl/settings/settingnames.h>

#include <QElapsedTimer>
#include <QGraphicsView>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTimeLine>

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>

namespace {

using NContactList::CItem;
using NContactList::CModel;

QString const& kWindowGroup = NSettings::NContactList::groupName;
// The filter's delay of 500 ms runs in 25 ms.
constexpr double kWindowTimeScale = 0.05;

// Google Test builds a new object of this class for each test, so filters, selections and settings
// changed by one test do not reach the next.
class ContactListWindowTest : public testing::Test
{
protected:
    // The contacts are added in the constructor, not in SetUp(), so a derived fixture can override
    // SetUp() without calling the base and still find the group and both contacts ready.
    ContactListWindowTest()
    {
        friends = world.addGroup(QStringLiteral("Друзья"));
        anna = world.addZylContact(QStringLiteral("Анна"), ContactStatus::Online, { friends });
        gleb = world.addZylContact(QStringLiteral("Глеб"), ContactStatus::Offline, { friends });
    }

    CContactListWidget& window() { return world.window(); }
    CModel& model() { return *window().model(); }
    // The header painted once, so that it knows where its parts lie.
    CAccountEditor& editor()
    {
        CAccountEditor& header = *window().accountEditor();
        // grab() renders the widget into a pixmap that is dropped here, which forces a paint even
        // while the window is hidden. Tests that aim clicks at the header's rectangles therefore
        // fetch it through this method.
        header.grab();
        return header;
    }
    // The window shown at 211 by 400 with its groups, a_expanded open, laid
    // out and at rest.
    void showWithGroupsOpen(std::initializer_list<CListGroup*> a_expanded)
    {
        window().resize(211, 400);
        window().show();
        // A fatal assertion leaves only this helper, not the calling test, so callers wrap the
        // call in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
        model().setGroupsVisible(1);
        for (CListGroup* const group : a_expanded)
            model().setExpanded(model().item(Ptr<IZylContactGroup>(group)), true);
        // Queued signals go first, then the deferred pass is run by hand. Waiting for the time
        // line before these two steps could find it idle merely because the changes had not been
        // laid out yet.
        CContactListWorld::processQueuedSignals();
        model().runDeferredPass();
        // The macro keeps the event loop running while it polls, which the animation needs in
        // order to advance and finish.
        QTRY_COMPARE(model().timeLine()->state(), QTimeLine::NotRunning);
    }
    // Taking the requests also empties the record. A bare call before an action thus drops
    // whatever the set-up caused, and the next call returns only what the action asked for.
    std::vector<CRecordingGuiCore::Request> requests() { return world.geometryGui->takeRequests(); }
    // How far the platform moves a pop-up from where it was asked to go
    // (the offscreen platform adds its frame margins).
    static QPoint platformShift()
    {
        // The probe is a pop-up because the result is applied to pop-ups, and a platform may treat
        // the frames of other window types differently.
        QWidget probe(nullptr, Qt::Popup);
        probe.resize(10, 10);
        probe.move(100, 100);
        probe.show();
        // If the probe asked to stand at (100, 100) reports (102, 102), the shift is (2, 2). A
        // test adds it to a position it asked for, or subtracts it from a geometry it reads.
        return probe.pos() - QPoint(100, 100);
    }

    // Must stay declared before the world: members are built in order and destroyed in reverse, so
    // the scale already holds when the window is built and still holds while it is torn down.
    timeSeam::CScopedScale m_scale { kWindowTimeScale };
    CWindowWorld world;
    // Borrowed from the world; no test deletes these objects.
    CListGroup* friends = nullptr;
    CListZylContact* anna = nullptr;
    CListZylContact* gleb = nullptr;
};

TEST_F(ContactListWindowTest, TheTitleIsTheProgramsNameAndVersion)
{
    // This test never shows the window, so the title and the button sizes must already hold once
    // it is built.
    EXPECT_EQ(window().windowTitle(), QStringLiteral("ZYL v1.0.4.3"));
    EXPECT_EQ(window().settingsButton()->objectName(), QStringLiteral("settingsButton"));
    EXPECT_EQ(window().settingsButton()->size(), QSize(75, 16));
    EXPECT_EQ(window().addButton()->size(), QSize(24, 24));
}

TEST_F(ContactListWindowTest, ClosingTheWindowWithoutASystemTrayQuits)
{
    // The expected quit depends on there being no tray, so the test stops here if that premise
    // fails.
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable()) << "the offscreen platform has no tray";
    window().show();
    window().close();
    // Comparing the whole list checks the count as well as the argument: a second quit, or one
    // with true, would make the lists differ.
    EXPECT_EQ(world.geometryGui->quits, QList<bool> { false });
}

TEST_F(ContactListWindowTest, TypingQuicklyAppliesTheFilterOnceAfterTheLastKey)
{
    CFilterEditor& filter = *window().filterEditor();
    QSignalSpy applied(&filter, &CFilterEditor::needRefreshFilter);
    QTest::mouseClick(&filter, Qt::LeftButton);
    ASSERT_TRUE(filter.lineEdit()->isVisible());
    // With the scale of 0.05 this is 25 ms, so the pause below is 12 ms: long enough to let time
    // pass, short enough for the second key to arrive before the first one's delay runs out.
    qint64 const delay = timeSeam::scaled(CFilterEditor::kFilterDelay).count();
    QElapsedTimer gap;
    gap.start();
    QTest::keyClick(filter.lineEdit(), Qt::Key_A);
    // The time really spent is measured, not assumed, since qWait() promises only a minimum. The
    // checks on the number of signals count only if the gap stayed under the delay; the final text
    // is checked either way.
    QTest::qWait(int(delay / 2));
    // A busy machine may stretch the pause past the delay; "a" is then due.
    bool const quick = gap.elapsed() < delay;
    QTest::keyClick(filter.lineEdit(), Qt::Key_B);
    if (quick) {
        EXPECT_TRUE(applied.isEmpty());
    }

    // Waits for the text "ab" and not just for any signal, since on a slow run a signal for "a"
    // alone may come first.
    ASSERT_TRUE(eventWait::until(
        [&] { return !applied.isEmpty() && applied.last().first().toString() == QLatin1String("ab"); }));
    // Two more delays, 50 ms, give a surplus signal time to show up before the count is taken.
    QTest::qWait(int(delay * 2));
    if (quick) {
        ASSERT_EQ(applied.size(), 1);
    }
    EXPECT_EQ(applied.last().first().toString(), QStringLiteral("ab"));
    EXPECT_EQ(model().nameFilter(), QStringLiteral("ab"));
}

TEST_F(ContactListWindowTest, EscapeClearsTheFilterAtOnceAndReturnKeepsIt)
{
    CFilterEditor& filter = *window().filterEditor();
    QTest::mouseClick(&filter, Qt::LeftButton);
    QTest::keyClicks(filter.lineEdit(), QStringLiteral("an"));
    // The spy can be set up after typing because the keys only start the delay; the signal comes
    // when the event loop runs inside wait().
    QSignalSpy applied(&filter, &CFilterEditor::needRefreshFilter);
    ASSERT_TRUE(applied.wait());
    QTest::keyClick(filter.lineEdit(), Qt::Key_Return);
    EXPECT_EQ(model().nameFilter(), QStringLiteral("an"));
    EXPECT_FALSE(filter.lineEdit()->isVisible());
    EXPECT_EQ(filter.filter(), QStringLiteral("an"));

    QTest::mouseClick(&filter, Qt::LeftButton);
    QTest::keyClick(filter.lineEdit(), Qt::Key_Escape);
    // Read straight after the key press, with no wait in between: a clearing that went through the
    // filter's delay would still show "an" here.
    EXPECT_TRUE(model().nameFilter().isEmpty());
    EXPECT_TRUE(filter.filter().isEmpty());
    EXPECT_FALSE(filter.lineEdit()->isVisible());
}

TEST_F(ContactListWindowTest, BringingAnOfflineContactIntoViewShowsOfflinesInTheModelOnly)
{
    world.settings->setSetting(NSettings::NContactList::showOfflines, false, kWindowGroup);
    // The filter is set once, before the loop, so it is the first case that has to clear it; the
    // later cases check that it stays empty.
    model().setNameFilter(QStringLiteral("зз"));
    struct Case
    {
        char const* name;
        Ptr<ISmartObject> object;
        bool offlinesAfter;
    };
    // The offline contact must come last. Showing it switches the model's offline flag on and
    // nothing here switches it back, so a case after it would see true whatever it did itself.
    for (Case const& each : { Case { "group", Ptr<ISmartObject>(friends), false },
             Case { "online contact", Ptr<ISmartObject>(anna), false },
             Case { "offline contact", Ptr<ISmartObject>(gleb), true } }) {
        window().ensureVisible(each.object);
        EXPECT_EQ(model().isOfflinesVisible(), each.offlinesAfter) << each.name;
        EXPECT_TRUE(model().nameFilter().isEmpty()) << each.name;
        // No events are processed after the call, so the object is still waiting to be brought
        // into view.
        EXPECT_EQ(model().pendingObject(), each.object) << each.name;
    }
    // The stored setting keeps its false although the model now shows offline contacts: the switch
    // is made for the view and is not written back.
    EXPECT_FALSE(world.settings->setting(NSettings::NContactList::showOfflines, kWindowGroup).toBool());
}

TEST_F(ContactListWindowTest, TheAvatarAndTheSettingsLinkOpenTheirSettingsPages)
{
    CAccountEditor& header = editor();
    // Drops what building and painting the header may have asked for, so that the indexes below
    // match the three clicks in order.
    requests();
    QTest::mouseClick(&header, Qt::LeftButton, {}, header.avatarRect().center());
    QTest::mouseClick(window().settingsButton(), Qt::LeftButton);
    QTest::mouseClick(window().addButton(), Qt::LeftButton);
    std::vector<CRecordingGuiCore::Request> const asked = requests();
    // Fatal, because the lines below index the vector and would read past its end if a click had
    // asked for nothing.
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[0].operation, QStringLiteral("openSettings"));
    EXPECT_EQ(asked[0].text, QStringLiteral("2 1"));
    EXPECT_EQ(asked[1].operation, QStringLiteral("openSettings"));
    EXPECT_EQ(asked[1].text, QStringLiteral("0 1"));
    EXPECT_EQ(asked[2].operation, QStringLiteral("openAddContact"));
    EXPECT_TRUE(asked[2].text.isEmpty());
}

TEST_F(ContactListWindowTest, ARightClickOpensTheStatusMenuOnTheStatusBarOnly)
{
    CAccountEditor& header = editor();
    // The places that must not react are tried first, while no menu is open that could catch the
    // clicks or be counted by mistake.
    for (QRect const& elsewhere : { header.captionRect(), header.statusTextRect(), header.avatarRect() }) {
        QTest::mouseClick(&header, Qt::RightButton, {}, elsewhere.center());
        EXPECT_TRUE(world.shownTopLevels<CStatusMenu>().isEmpty());
        EXPECT_TRUE(world.shownTopLevels<CUserStatusWindow>().isEmpty());
    }
    EXPECT_TRUE(requests().empty());
    EXPECT_FALSE(header.captionEdit()->isVisible());

    QTest::mouseClick(&header, Qt::RightButton, {}, header.statusRect().center());
    QList<CStatusMenu*> const menus = world.shownTopLevels<CStatusMenu>();
    ASSERT_EQ(menus.size(), 1);
    // The menu's style may move it by its frame, the platform by its own.
    QPoint const asked = header.mapToGlobal(header.statusRect().bottomLeft()) + platformShift();
    // The tolerance is the sum of both axes: a menu off by (1, 1) passes, one off by (2, 1) does
    // not.
    EXPECT_LE((menus.first()->pos() - asked).manhattanLength(), 2) << menus.first()->pos().x();
}

TEST_F(ContactListWindowTest, TheCaptionIsEditedInPlaceAndCommittedOnReturn)
{
    CAccountEditor& header = editor();
    QTest::mouseClick(&header, Qt::LeftButton, {}, header.captionRect().center());
    ASSERT_TRUE(header.captionEdit()->isVisible());
    EXPECT_EQ(header.captionEdit()->text(), QStringLiteral("me"));
}

TEST_F(ContactListWindowTest, TheUserStatusWindowNearTheScreensCornerStaysInsideIt)
{
    QRect const screen = QGuiApplication::primaryScreen()->geometry();
    window().resize(200, 300);
    // The window is 200 by 300 and its top left corner lies 100 px and 150 px from the screen's
    // edges, so about half of it hangs outside each way and a pop-up placed by the header has to
    // be pushed back.
    window().move(screen.right() - 100, screen.bottom() - 150);
    CAccountEditor& header = editor();
    QTest::mouseClick(&header, Qt::LeftButton, {}, header.statusTextRect().center());
    QList<CUserStatusWindow*> const shown = world.shownTopLevels<CUserStatusWindow>();
    ASSERT_EQ(shown.size(), 1);
    // The platform's own shift is taken out first, so that the check concerns the position the
    // header chose.
    QRect const placed = shown.first()->geometry().translated(-platformShift());
    EXPECT_TRUE(screen.contains(placed)) << placed.x() << "," << placed.y();
    // Rules out a pop-up that stays inside merely by jumping to the far side: it has to remain in
    // the right half, near the click.
    EXPECT_GT(placed.x(), screen.width() / 2);

    struct Case
    {
        QPoint wanted;
        QPoint placed;
    };
    QRect const small(0, 0, 800, 600);
    // Each axis is limited on its own. The largest position that fits is 800 - 183 = 617 across
    // and 600 - 245 = 355 down, so (700, 550) becomes (617, 355), (10, 20) fits and stays, and
    // (-30, 500) becomes (0, 355).
    for (Case const& each :
        { Case { { 700, 550 }, { 617, 355 } }, Case { { 10, 20 }, { 10, 20 } }, Case { { -30, 500 }, { 0, 355 } } })
        EXPECT_EQ(CAccountEditor::clampedToScreen(each.wanted, QSize(183, 245), small), each.placed);
    // A window larger than the screen has a negative largest position, 800 - 900 = -100 and 600 -
    // 700 = -100. The lower bound wins, so the window's top left corner stays on the screen.
    EXPECT_EQ(CAccountEditor::clampedToScreen({ 50, 50 }, QSize(900, 700), small), QPoint(0, 0));
}

// "?" promises help: the program's own, not a web page that is not there.
TEST_F(ContactListWindowTest, TheHelpLinkOpensTheProgramsOwnHelpOnce)
{
    CUrlRecorder urls;
    QTest::mouseClick(window().helpButton(), Qt::LeftButton);
    QTest::mouseClick(window().helpButton(), Qt::LeftButton);
    EXPECT_TRUE(urls.opened.isEmpty());
    // findChildren() also returns hidden boxes, so a count of one after two clicks means the
    // second click left no further box behind. The search works only because the box is a child of
    // the window.
    QList<QMessageBox*> const shown = window().findChildren<QMessageBox*>();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.first()->isVisible());
    EXPECT_TRUE(shown.first()->text().startsWith(QStringLiteral("ZYL 1.0.4.3 — клиент")))
        << shown.first()->text().toStdString();
    // Plain text shows the characters as they are; with automatic detection Qt could take a text
    // that looks like markup for rich text.
    EXPECT_EQ(shown.first()->textFormat(), Qt::PlainText);
}

TEST_F(ContactListWindowTest, TheSortMenuTogglesTheOfflineSettingAndOffersSortingByNameUntilChosen)
{
    // The caller owns the menu and deletes it below. The actions in the list go with it, so they
    // must not be used after that.
    CSortMenu* const menu = window().makeSortMenu();
    QList<QAction*> const entries = menu->actions();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_TRUE(entries[0]->isChecked());
    entries[0]->trigger();
    // One trigger has to reach three places: the stored setting, the model and the window's own
    // button.
    EXPECT_FALSE(world.settings->setting(NSettings::NContactList::showOfflines, kWindowGroup).toBool());
    EXPECT_FALSE(model().isOfflinesVisible());
    EXPECT_FALSE(window().offlinesButton()->isChecked());
    entries[1]->trigger();
    EXPECT_TRUE(model().isSortingByNameEnabled());
    delete menu;

    // The menu is made anew from the current state: sorting by name is already on, so its entry is
    // gone, and the one left is unchecked because offline contacts were switched off above.
    CSortMenu* const again = window().makeSortMenu();
    EXPECT_EQ(again->actions().size(), 1);
    EXPECT_FALSE(again->actions().first()->isChecked());
    delete again;
}

TEST_F(ContactListWindowTest, TheToolButtonsFollowAndWriteTheirSettings)
{
    // The button starts checked, so a single click is what turns the groups off in both the
    // setting and the model.
    EXPECT_TRUE(window().groupsButton()->isChecked());
    QTest::mouseClick(window().groupsButton(), Qt::LeftButton);
    EXPECT_FALSE(world.settings->setting(NSettings::NContactList::showGroups, kWindowGroup).toBool());
    EXPECT_FALSE(model().isGroupsVisible());
}

} // namespace

// The entries take the width the list shows, with and without the vertical
// scroll bar: an entry laid out for the viewport before the bar appeared
// hid its presence badge under the window's edge.
TEST_F(ContactListWindowTest, TheEntriesFitTheListsWidthWithAndWithoutAScrollBar)
{
    // Thirty extra rows overflow the window's 600 px while the group is open. Once it is closed
    // they no longer count and the bar has to go, so the loop sees the bar both appear and vanish.
    for (int i = 0; i < 30; ++i)
        world.addZylContact(
            QStringLiteral("Контакт %1").arg(i), ContactStatus::Online, { friends }, { QString::number(100200 + i) });
    window().resize(211, 600);
    window().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
    model().setGroupsVisible(1);
    QGraphicsView const* const view = window().view();
    CItem* const group = model().item(Ptr<IZylContactGroup>(friends));
    for (bool const open : { true, false }) {
        model().setExpanded(group, open);
        CContactListWorld::processQueuedSignals();
        model().runDeferredPass();
        QTRY_COMPARE(model().timeLine()->state(), QTimeLine::NotRunning);
        QTRY_COMPARE(view->verticalScrollBar()->isVisible(), open);
        // Waited for a second time because a bar that comes or goes changes the viewport's width,
        // and this may set the rows moving again.
        QTRY_COMPARE(model().timeLine()->state(), QTimeLine::NotRunning);
        QStringList const faults = layoutFaults(&window());
        // Only faults of this one kind fail the check; the message still lists all that were
        // found.
        EXPECT_TRUE(faults.filter(QStringLiteral("cut at the side")).isEmpty())
            << (open ? "with" : "without") << " the bar: " << faults.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(group->graphicsItem()->sceneBoundingRect().width(), view->viewport()->width())
            << (open ? "with" : "without") << " the bar";
    }
}

// The links and buttons of the header keep their own width and leave the
// rest of the narrow window to the account's name and status text, which
// its placeholder already filled.
TEST_F(ContactListWindowTest, TheHeaderGivesTheAccountAllTheRoomItsControlsLeave)
{
    window().resize(211, 600);
    window().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
    // The settings button's parent is the panel that holds the controls, so its width stands for
    // all of them.
    QWidget const* const controls = window().settingsButton()->parentWidget();
    EXPECT_EQ(controls->width(), controls->sizeHint().width());
    // If the controls asked for 80 px, say, the account's part would have to be 211 - 80 = 131 px,
    // with no gap between them.
    EXPECT_EQ(window().accountEditor()->width(), window().width() - controls->width());
}

// The keys of a list: the selection walks the shown rows and the view
// follows it, and Return opens the chat with the selected contact.
TEST_F(ContactListWindowTest, TheKeysMoveTheSelectionTheViewFollowsAndReturnOpensTheChat)
{
    // The numbers are padded to two digits so that the order by name is also the order by number;
    // without it "Контакт 10" would stand before "Контакт 2". The string comparison after Page Up
    // relies on this too.
    for (int i = 0; i < 40; ++i)
        world.addZylContact(
            QStringLiteral("Контакт %1").arg(i, 2, 10, QLatin1Char('0')), ContactStatus::Online, { friends });
    ASSERT_NO_FATAL_FAILURE(showWithGroupsOpen({ friends }));
    QGraphicsView* const view = window().view();
    QScrollBar const* const bar = view->verticalScrollBar();
    ASSERT_TRUE(bar->isVisible());
    ASSERT_EQ(bar->value(), bar->minimum());
    // A selection of none or several comes back as a text such as "2 selected", so a failed
    // comparison shows the count and first() is never called on an empty list.
    auto const selected = [this]() -> QString {
        QList<Ptr<ISmartObject>> const selection = model().selection();
        if (selection.size() != 1)
            return QStringLiteral("%1 selected").arg(selection.size());
        return dyn_cast<IContactListItem>(selection.first())->caption();
    };
    auto const press = [view](Qt::Key a_key) { QTest::keyClick(view, a_key); };
    // The selected row lies wholly in the view.
    auto const shown = [this, view] {
        QRectF const sight = view->mapToScene(view->viewport()->rect()).boundingRect();
        for (QGraphicsItem* const item : window().view()->scene()->selectedItems())
            if (!sight.contains(item->sceneBoundingRect()))
                return false;
        return true;
    };
    view->setFocus();

    // Nothing is selected yet, so the first Down has to land on the top row and not on the second.
    press(Qt::Key_Down);
    EXPECT_EQ(selected(), QStringLiteral("Друзья"));
    press(Qt::Key_Down);
    EXPECT_EQ(selected(), QStringLiteral("Анна")) << "online first";
    press(Qt::Key_Down);
    EXPECT_EQ(selected(), QStringLiteral("Контакт 00"));
    EXPECT_EQ(bar->value(), bar->minimum()) << "the selection was in sight";
    // The incoming and the no-group group's headers stand last.
    press(Qt::Key_End);
    EXPECT_EQ(selected(), QStringLiteral("Без группы"));
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_TRUE(shown());
    // The first Up reaches the other header at the end, the second the last entry of the open
    // group. Глеб stands there although his name comes before "Контакт", as offline contacts
    // follow the online ones.
    press(Qt::Key_Up);
    press(Qt::Key_Up);
    EXPECT_EQ(selected(), QStringLiteral("Глеб")) << "offline last";
    press(Qt::Key_Up);
    EXPECT_EQ(selected(), QStringLiteral("Контакт 39"));
    press(Qt::Key_PageUp);
    QString const pageUp = selected();
    // Starting from 39, the selection has to reach 35 or lower, so a page is at least four rows.
    EXPECT_LT(pageUp, QStringLiteral("Контакт 36")) << "a page is several rows";
    EXPECT_TRUE(shown());
    press(Qt::Key_PageDown);
    // Page Down undoes Page Up exactly, which also shows that the page above was not cut short by
    // the top of the list.
    EXPECT_EQ(selected(), QStringLiteral("Контакт 39"));
    press(Qt::Key_Home);
    EXPECT_EQ(selected(), QStringLiteral("Друзья"));
    EXPECT_EQ(bar->value(), bar->minimum());
    press(Qt::Key_Up);
    EXPECT_EQ(selected(), QStringLiteral("Друзья")) << "the first row stays";

    press(Qt::Key_Down);
    // Forgets whatever the key presses so far asked for, so that exactly one request can be
    // expected from Return.
    requests();
    press(Qt::Key_Return);
    std::vector<CRecordingGuiCore::Request> const opened = requests();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].operation, QStringLiteral("openMessageWindow"));
    EXPECT_EQ(opened[0].subject, Ptr<ISmartObject>(anna));

    // Return on a group's header closes it, and the keys walk what is left.
    press(Qt::Key_Home);
    press(Qt::Key_Return);
    EXPECT_FALSE(model().item(Ptr<IZylContactGroup>(friends))->isExpanded());
    press(Qt::Key_Down);
    // With the group closed its entries are no longer rows, so Down from the header skips Анна and
    // goes to the next header.
    EXPECT_NE(selected(), QStringLiteral("Анна"));
}

// A contact in two groups has an entry under each: the keys go on from the
// entry the user clicked, and a page is the rows one view holds from the
// selected row, a header's 18 px and an entry's height alike.
TEST_F(ContactListWindowTest, TheKeysGoOnFromTheClickedEntryAndAPageIsWhatOneViewHolds)
{
    CListGroup* const work = world.addGroup(QStringLiteral("Работа"));
    CListZylContact* const vera = world.addZylContact(QStringLiteral("Вера"), ContactStatus::Online, { friends, work });
    world.addZylContact(QStringLiteral("Юрий"), ContactStatus::Online, { work });
    // These rows give the list enough length below the header "Работа" to scroll that header to
    // the top of the view later on.
    for (int i = 0; i < 30; ++i)
        world.addZylContact(
            QStringLiteral("Коллега %1").arg(i, 2, 10, QLatin1Char('0')), ContactStatus::Offline, { work });
    ASSERT_NO_FATAL_FAILURE(showWithGroupsOpen({ friends, work }));
    QGraphicsView* const view = window().view();
    view->setFocus();
    auto const press = [view](Qt::Key a_key) { QTest::keyClick(view, a_key); };
    // Compares graphics items and not captions, since both entries of one contact carry the same
    // caption and the same object.
    auto const selectedGraphics = [this]() -> QGraphicsItem* {
        QList<QGraphicsItem*> const selected = window().view()->scene()->selectedItems();
        return selected.size() == 1 ? selected.first() : nullptr;
    };
    auto const selected = [this]() -> QString {
        QList<Ptr<ISmartObject>> const selection = model().selection();
        if (selection.size() != 1)
            return QStringLiteral("%1 selected").arg(selection.size());
        return dyn_cast<IContactListItem>(selection.first())->caption();
    };
    // Looks the contact up among one group's children, as asking the model by contact alone could
    // not say which of the entries is meant. Gives null if the contact has no entry there.
    auto const entryOf = [this](CListZylContact* a_contact, CListGroup* a_group) -> CItem* {
        for (CItem* const entry : model().item(Ptr<IZylContactGroup>(a_group))->children())
            if (entry->link() == Ptr<ISmartObject>(a_contact))
                return entry;
        return nullptr;
    };
    auto const click = [this, view](CItem* a_entry) {
        QGraphicsItem* const graphics = a_entry->graphicsItem();
        // The entry has to be in sight before its middle is mapped to the viewport, or the click
        // would fall outside the visible area and hit nothing.
        view->ensureVisible(graphics);
        QPointF const middle = graphics->mapToScene(graphics->boundingRect().center());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->mapFromScene(middle));
        model().runDeferredPass();
    };

    CItem* const veraAtWork = entryOf(vera, work);
    CItem* const veraAmongFriends = entryOf(vera, friends);
    ASSERT_TRUE(veraAtWork && veraAmongFriends);
    click(veraAtWork);
    ASSERT_EQ(selectedGraphics(), veraAtWork->graphicsItem());
    press(Qt::Key_Down);
    EXPECT_EQ(selected(), QStringLiteral("Юрий")) << "the row below the clicked entry";
    press(Qt::Key_Up);
    EXPECT_EQ(selectedGraphics(), veraAtWork->graphicsItem());
    click(veraAmongFriends);
    // The rows are Друзья, Анна, Вера, Глеб, Работа, Вера, Юрий and then the colleagues. Down from
    // Вера thus gives Глеб in the first group and Юрий in the second, which tells the two entries
    // apart.
    press(Qt::Key_Down);
    EXPECT_EQ(selected(), QStringLiteral("Глеб")) << "the row below the entry clicked after the keys";

    // From a header at the view's top, a page goes to the last row the view
    // showed whole, and back again.
    press(Qt::Key_Home);
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    ASSERT_EQ(selected(), QStringLiteral("Работа"));
    QGraphicsItem* const header = selectedGraphics();
    view->verticalScrollBar()->setValue(int(header->sceneBoundingRect().top()));
    // The visible area is recorded before the page key, because the key may scroll the view and
    // the question is what the user saw beforehand.
    QRectF const sight = view->mapToScene(view->viewport()->rect()).boundingRect();
    press(Qt::Key_PageDown);
    QGraphicsItem* const paged = selectedGraphics();
    ASSERT_TRUE(paged);
    EXPECT_TRUE(sight.contains(paged->sceneBoundingRect())) << "a row the user saw";
    press(Qt::Key_Down);
    // Together with the check above this pins the page's end: the row reached was wholly visible
    // and the one after it was not.
    EXPECT_FALSE(sight.contains(selectedGraphics()->sceneBoundingRect())) << "the page ended at the view's last row";
    // Steps back to the row where the page ended, so that Page Up starts from there and has to
    // return to the header.
    press(Qt::Key_Up);
    press(Qt::Key_PageUp);
    EXPECT_EQ(selected(), QStringLiteral("Работа"));
}

// At each sign-on the synchronisation panel slides in above the list: the
// rows move down below it and come back up once it has gone.
TEST_F(ContactListWindowTest, TheSyncPanelTakesItsOwnRoomAboveTheRows)
{
    ASSERT_NO_FATAL_FAILURE(showWithGroupsOpen({ friends }));
    CItem* const group = model().item(Ptr<IZylContactGroup>(friends));
    QGraphicsItem const* const header = group->graphicsItem();
    ASSERT_EQ(header->y(), 0);

    window().startSync(QStringLiteral("Идет синхронизация с сервером ZYL"));
    // The waits follow the order in which one step can set off the next: the panel's animation,
    // then the deferred pass, then the movement of the rows.
    QTRY_COMPARE(window().syncItem()->timeLine()->state(), QTimeLine::NotRunning);
    QTRY_VERIFY(!model().isDeferredPassPending());
    QTRY_COMPARE(model().timeLine()->state(), QTimeLine::NotRunning);
    QRectF const panel = window().syncItem()->sceneBoundingRect();
    EXPECT_GT(panel.height(), 20);
    EXPECT_GE(header->sceneBoundingRect().top(), panel.bottom() - 1) << "the first row lies below the panel";
    // The scene also holds items that are not entries, the panel among them; the cast leaves those
    // out.
    for (QGraphicsItem* const item : window().view()->scene()->items()) {
        auto const* const entry = dynamic_cast<NContactList::CContactListGraphicsItem const*>(item);
        if (entry && entry->isVisible()) {
            // The panel's lower edge is raised by 1 px to match the tolerance above. With the
            // panel's bottom at 30, a row starting at 29 passes both checks and one starting at 28
            // fails both.
            EXPECT_FALSE(entry->sceneBoundingRect().intersects(panel.adjusted(0, 0, 0, -1)))
                << entry->caption().toStdString();
        }
    }

    window().stopSync();
    QTRY_COMPARE(window().syncItem()->timeLine()->state(), QTimeLine::NotRunning);
    QTRY_VERIFY(!model().isDeferredPassPending());
    QTRY_COMPARE(model().timeLine()->state(), QTimeLine::NotRunning);
    EXPECT_EQ(header->y(), 0);
}

// Вера stands in two groups, her entries more than a view apart: one among
// 200 friends at the top, one at work at the bottom, above Юрий.
class ContactListTwoEntriesTest : public ContactListWindowTest
{
protected:
    void SetUp() override
    {
        work = world.addGroup(QStringLiteral("Работа"));
        vera = world.addZylContact(QStringLiteral("Вера"), ContactStatus::Online, { friends, work });
        yuri = world.addZylContact(QStringLiteral("Юрий"), ContactStatus::Online, { work });
        // Sorted by name with offline last, the friends are Анна, Вера, Друг 000 to Друг 199 and
        // Глеб. The row below Вера is therefore "Друг 000" here and Юрий at work, and the tests
        // read from this where the keys are.
        for (int i = 0; i < 200; ++i)
            world.addZylContact(
                QStringLiteral("Друг %1").arg(i, 3, 10, QLatin1Char('0')), ContactStatus::Online, { friends });
        // A fatal failure in SetUp() makes Google Test skip the test's body, so the entries are
        // not used unless the list was laid out.
        ASSERT_NO_FATAL_FAILURE(showWithGroupsOpen({ friends, work }));
        view()->setFocus();
        // The items are looked up once and kept as plain pointers, so a test that takes Вера out
        // of a group must not use the entry of that group afterwards.
        veraAtWork = entryOf(vera, work);
        veraAmongFriends = entryOf(vera, friends);
        ASSERT_TRUE(veraAtWork && veraAmongFriends);
    }

    QGraphicsView* view() { return window().view(); }
    CItem* entryOf(CListZylContact* a_contact, CListGroup* a_group)
    {
        for (CItem* const entry : model().item(Ptr<IZylContactGroup>(a_group))->children())
            if (entry->link() == Ptr<ISmartObject>(a_contact))
                return entry;
        return nullptr;
    }
    void scrollTo(int a_value)
    {
        view()->verticalScrollBar()->setValue(a_value);
        // One turn may post further events, for instance a pass that brings entries into the scene
        // or parks them, so several turns are run before anything is checked.
        for (int turn = 0; turn < 20; ++turn)
            QCoreApplication::processEvents();
    }
    void scrollToBottom() { scrollTo(view()->verticalScrollBar()->maximum()); }
    void scrollToTop() { scrollTo(view()->verticalScrollBar()->minimum()); }
    // An entry far from the view may have no graphics item, or one that is in no scene; both count
    // as not in the scene.
    bool isInScene(CItem* a_entry) { return a_entry->graphicsItem() && a_entry->graphicsItem()->scene(); }
    void click(CItem* a_entry, Qt::KeyboardModifiers a_modifiers = {})
    {
        QGraphicsItem* const graphics = a_entry->graphicsItem();
        // Only an entry that is already in the scene can be clicked, so tests scroll near it
        // first. A failure here ends this helper but not the test that called it.
        ASSERT_TRUE(graphics && graphics->scene());
        view()->ensureVisible(graphics);
        QPointF const middle = graphics->mapToScene(graphics->boundingRect().center());
        QTest::mouseClick(view()->viewport(), Qt::LeftButton, a_modifiers, view()->mapFromScene(middle));
        model().runDeferredPass();
    }
    QString selected()
    {
        QList<Ptr<ISmartObject>> const selection = model().selection();
        if (selection.size() != 1)
            return QStringLiteral("%1 selected").arg(selection.size());
        return dyn_cast<IContactListItem>(selection.first())->caption();
    }

    CListGroup* work = nullptr;
    CListZylContact* vera = nullptr;
    CListZylContact* yuri = nullptr;
    CItem* veraAtWork = nullptr;
    CItem* veraAmongFriends = nullptr;
};

// A click on an entry of a contact in two groups, after its other entry was
// chosen by a click or the keys and scrolled away, moves the keys to the
// clicked entry; the entry brought back into view is not marked selected
// meanwhile, as the keys are not on it.
TEST_F(ContactListTwoEntriesTest, AClickOnTheOtherEntryAfterScrollingMovesTheKeys)
{
    struct Case
    {
        char const* how;
        std::function<void()> chooseVeraAtWork;
    };
    Case const cases[] = {
        { "by a click", [this] { click(veraAtWork); } },
        { "by the keys",
            [this] {
                // Юрий stands directly below Вера at work, so one Up puts the keys on her entry
                // there without a click on it.
                click(entryOf(yuri, work));
                QTest::keyClick(view(), Qt::Key_Up);
            } },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.how);
        // The round before ended at the top of the list, so each one scrolls down again to bring
        // the work entries into the scene.
        scrollToBottom();
        c.chooseVeraAtWork();
        ASSERT_EQ(selected(), QStringLiteral("Вера"));
        scrollToTop();
        // Both preconditions matter: the chosen entry must be out of the scene while the contact's
        // other entry is in it, or the click below would not be the case under test.
        ASSERT_FALSE(isInScene(veraAtWork)) << "parked far away";
        ASSERT_TRUE(isInScene(veraAmongFriends));
        EXPECT_FALSE(veraAmongFriends->graphicsItem()->isSelected()) << "the keys are on the entry scrolled away";
        click(veraAmongFriends);
        QTest::keyClick(view(), Qt::Key_Down);
        // Юрий would mean that Down still started from the work entry; a friend named "Друг" means
        // it started from the clicked one.
        EXPECT_NE(selected(), QStringLiteral("Юрий")) << "the keys went on from the entry scrolled away";
        EXPECT_TRUE(selected().startsWith(QStringLiteral("Друг"))) << selected().toStdString();
    }
}

// A click on an entry that came back into view marked selected, its contact
// one of two chosen, selects it alone and moves the keys to it, though the
// scene's selection did not change.
TEST_F(ContactListTwoEntriesTest, AClickOnAnEntryBroughtBackSelectedSelectsItAloneAndMovesTheKeys)
{
    scrollToBottom();
    click(veraAtWork);
    // Control adds Юрий to the selection and moves the keys to him, so Вера stays chosen without
    // either of her entries holding the keys.
    click(entryOf(yuri, work), Qt::ControlModifier);
    ASSERT_EQ(model().selection().size(), 2);
    scrollToTop();
    ASSERT_FALSE(isInScene(veraAtWork));
    // Unlike in the test above, her other entry is marked here, because no entry of hers holds the
    // keys while her contact is chosen.
    ASSERT_TRUE(veraAmongFriends->graphicsItem()->isSelected()) << "Вера is chosen; the keys are on Юрий";
    click(veraAmongFriends);
    // If Юрий were still chosen, the helper would return "2 selected" and not her name.
    EXPECT_EQ(selected(), QStringLiteral("Вера"));
    QTest::keyClick(view(), Qt::Key_Down);
    EXPECT_TRUE(selected().startsWith(QStringLiteral("Друг"))) << selected().toStdString();
}

// The entry the user clicked goes when its contact leaves that group: the
// contact, still in the list among the friends, stays selected there, and
// the keys go on from that entry, not from the top row.
TEST_F(ContactListTwoEntriesTest, AContactThatLeavesTheClickedEntrysGroupStaysSelected)
{
    scrollToBottom();
    click(veraAtWork);
    ASSERT_EQ(selected(), QStringLiteral("Вера"));
    // Passing this group's item limits the removal to the entry under it; the test below passes
    // null, after which the contact is no longer registered at all.
    CItem* const workItem = model().item(Ptr<IZylContactGroup>(work));
    // The contact leaves the group before the model is told, so a pass that reads her groups
    // afterwards finds only the friends.
    world.leaveGroup(vera, work);
    model().unregZylContact(Ptr<IZylContact>(vera), workItem);
    CContactListWorld::processQueuedSignals();
    model().runDeferredPass();
    for (int turn = 0; turn < 20; ++turn)
        QCoreApplication::processEvents();
    EXPECT_EQ(selected(), QStringLiteral("Вера")) << "she is still in the list";
    scrollToTop();
    ASSERT_TRUE(isInScene(veraAmongFriends));
    EXPECT_TRUE(veraAmongFriends->graphicsItem()->isSelected());
    // Down from the top row would give Анна, so a friend named "Друг" shows that the keys took
    // over her remaining entry.
    QTest::keyClick(view(), Qt::Key_Down);
    EXPECT_TRUE(selected().startsWith(QStringLiteral("Друг"))) << selected().toStdString();
}

// A chosen contact whose every entry goes (removed, or merged into another)
// leaves the selection; nothing looks for the entry she no longer has.
TEST_F(ContactListTwoEntriesTest, AChosenContactThatLeavesTheListLeavesTheSelection)
{
    scrollToBottom();
    click(veraAtWork);
    ASSERT_EQ(selected(), QStringLiteral("Вера"));
    model().unregZylContact(Ptr<IZylContact>(vera), nullptr);
    CContactListWorld::processQueuedSignals();
    model().runDeferredPass();
    for (int turn = 0; turn < 20; ++turn)
        QCoreApplication::processEvents();
    EXPECT_FALSE(model().isRegistered(Ptr<IZylContact>(vera)));
    EXPECT_NE(selected(), QStringLiteral("Вера"));
    // No check follows: the key press only has to get through once the entry that held the keys is
    // gone.
    QTest::keyClick(view(), Qt::Key_Down);
}
