/*
 * Exercises CStatusMenu against the accounts of a CStatusWorld. Account state is set up before a
 * menu is built, entries are found by their visible text, and choices are made by triggering an
 * action, emitting the menu's signal or pressing keys. The outcome is read from what the accounts
 * recorded: `calls` for the Zyl account and `statusRequests` for the protocol accounts. Errors are
 * read from a notification catcher, and stripe colours and widths from the menus themselves.
 */
#include "ui/contactlist/fakes/status_world.h"

#include "menus/statusmenu.h"
#include "support/notification_catcher.h"

#include <weftline/notification/notification_error.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QPointer>
#include <QTest>

namespace NErrors::NStatusMenuTest {
ZYL_DECLARE_ERROR(connectionError);
// The text is nothing but the argument, so the tests can compare a posted notification with the
// exact string they passed in.
ZYL_DEFINE_ERROR(connectionError, "%1");
} // namespace NErrors::NStatusMenuTest

namespace {

using NErrors::NStatusMenuTest::connectionError;

// Compared as a whole list, so the order of the entries is checked along with their texts.
QStringList const kStatusTexts
    = { "Не в сети", "В сети", "Свободен для общения", "Отошел", "Занят", "Недоступен", "Не беспокоить", "Невидимый" };

// The texts of a menu's status items and the one drawn bold and underlined.
struct StatusList
{
    QStringList texts;
    // A list and not a single string, so that a menu with no mark or with two fails the
    // comparison.
    QStringList marked;
};

StatusList statusList(QMenu const* a_menu)
{
    StatusList list;
    for (QAction* const action : a_menu->actions()) {
        // Leaves out the accounts entry, which lets the Zyl menu and a protocol account's menu be
        // compared with the same kStatusTexts.
        if (action->menu())
            continue;
        list.texts << action->text();
        if (action->font().bold() && action->font().underline())
            list.marked << action->text();
    }
    return list;
}

// Looks at this menu's own entries only, not into sub-menus, and returns null when no text
// matches. Tests that trigger the result directly rely on the text being there.
QAction* actionNamed(QMenu const* a_menu, QString const& a_text)
{
    for (QAction* const action : a_menu->actions()) {
        if (action->text() == a_text)
            return action;
    }
    return nullptr;
}

class StatusMenuTest : public testing::Test
{
protected:
    // A menu of the Zyl account, deleted by the test.
    std::unique_ptr<CStatusMenu> zylMenu() { return std::make_unique<CStatusMenu>(world.zylAccount, nullptr); }

    static QMenu* accountsSubMenu(QMenu const* a_menu)
    {
        QAction* const entry = actionNamed(a_menu, "Учетные записи");
        return entry ? entry->menu() : nullptr;
    }

    // Built anew for each test, so accounts and recorded calls don't carry over from one to the
    // next.
    CStatusWorld world;
};

TEST_F(StatusMenuTest, ZylAccountMenuListsTheStatusesAndMarksTheCurrentOne)
{
    struct Case
    {
        int status;
        QString marked;
    };
    // 0, 1 and 9 all expect the mark on "Не в сети"; of these, 1 is the value that entry sets when
    // it is chosen.
    Case const cases[] = {
        { 0, "Не в сети" },
        { 1, "Не в сети" },
        { 2, "Невидимый" },
        { 6, "Отошел" },
        { 8, "Свободен для общения" },
        { 9, "Не в сети" },
    };
    for (Case const& each : cases) {
        SCOPED_TRACE(each.status);
        // Set before the menu is built, and a new menu is made for each case.
        world.zylAccount->m_status = each.status;
        std::unique_ptr<CStatusMenu> const menu = zylMenu();
        EXPECT_EQ(menu->title(), "Статус");
        EXPECT_EQ(menu->stripeWidth(), 5);
        StatusList const list = statusList(menu.get());
        EXPECT_EQ(list.texts, kStatusTexts);
        EXPECT_EQ(list.marked, QStringList { each.marked });
        for (QAction* const action : menu->actions())
            EXPECT_TRUE(action->icon().isNull()) << action->text().toStdString();
    }
}

TEST_F(StatusMenuTest, AccountsSubMenuHoldsTheEnabledAccountsAndShowsWhenEmpty)
{
    // The only account at this point is a disabled one, so the sub-menu has to be present and
    // visible but empty.
    world.addAccount("disabled", ContactStatus::Online, false);
    {
        std::unique_ptr<CStatusMenu> const menu = zylMenu();
        QMenu* const accounts = accountsSubMenu(menu.get());
        ASSERT_TRUE(accounts);
        EXPECT_EQ(menu->actions().last(), accounts->menuAction());
        EXPECT_TRUE(accounts->actions().isEmpty());
        EXPECT_TRUE(accounts->menuAction()->isVisible());
        EXPECT_EQ(static_cast<CZylMenu*>(accounts)->stripeWidth(), 0);
    }
    // The world now holds three accounts; the disabled one must still be missing from the titles,
    // and the other two come in the order they were added.
    world.addAccount("123", ContactStatus::Away);
    world.addAccount("456", ContactStatus::Invisible);
    std::unique_ptr<CStatusMenu> const menu = zylMenu();
    QMenu* const accounts = accountsSubMenu(menu.get());
    ASSERT_TRUE(accounts);
    QStringList titles;
    for (QAction* const entry : accounts->actions())
        titles << entry->text();
    EXPECT_EQ(titles, (QStringList { "123", "456" }));
    QMenu* const first = accounts->actions().first()->menu();
    EXPECT_FALSE(first->icon().isNull());
    StatusList const list = statusList(first);
    EXPECT_EQ(list.texts, kStatusTexts);
    EXPECT_EQ(list.marked, QStringList { "Отошел" });
    EXPECT_EQ(statusList(accounts->actions().last()->menu()).marked, QStringList { "Невидимый" });
}

TEST_F(StatusMenuTest, ZylAccountChoiceSetsTheStatusAndConnectsOrDisconnects)
{
    struct Case
    {
        QString choice;
        QStringList calls;
    };
    // The order of the calls counts: choosing "В сети" must record "status 7" first and "connect"
    // after it.
    Case const cases[] = {
        { "Не в сети", { "status 1", "disconnect" } },
        { "В сети", { "status 7", "connect" } },
        { "Невидимый", { "status 2", "connect" } },
    };
    CStatusAccount* const account = world.addAccount("123", ContactStatus::Online);
    for (Case const& each : cases) {
        SCOPED_TRACE(each.choice.toStdString());
        // The cases share one account. Without this the second case would see four calls, the
        // first two left by the case before it.
        world.zylAccount->calls.clear();
        std::unique_ptr<CStatusMenu> const menu = zylMenu();
        actionNamed(menu.get(), each.choice)->trigger();
        EXPECT_EQ(world.zylAccount->calls, each.calls);
    }
    // Checked once for all three choices: a status chosen for the Zyl account is not requested
    // from the protocol account here.
    EXPECT_TRUE(account->statusRequests.isEmpty());
}

TEST_F(StatusMenuTest, AccountSubMenuChoiceSetsOnlyThatAccount)
{
    CStatusAccount* const first = world.addAccount("123", ContactStatus::Online);
    CStatusAccount* const second = world.addAccount("456", ContactStatus::Online);
    std::unique_ptr<CStatusMenu> const menu = zylMenu();
    // The last entry belongs to "456", the account added second.
    QMenu* const secondMenu = accountsSubMenu(menu.get())->actions().last()->menu();
    // Qt reports an item chosen in a sub-menu on the menus above it too.
    emit menu->triggered(actionNamed(secondMenu, "Занят"));
    // The signal came from the Zyl account's menu, yet the request has to land on the account
    // whose sub-menu holds the action, and nowhere else.
    EXPECT_EQ(second->statusRequests, QList<int> { 5 });
    EXPECT_TRUE(first->statusRequests.isEmpty());
    EXPECT_TRUE(world.zylAccount->calls.isEmpty());
}

TEST_F(StatusMenuTest, AKeyboardChoiceInAnAccountsSubMenuIsAppliedOnce)
{
    CStatusAccount* const account = world.addAccount("123", ContactStatus::Online);
    // The menu deletes itself once closed, so no smart pointer may own it; the QPointer turns null
    // when that happens.
    QPointer<CStatusMenu> const menu = new CStatusMenu(world.zylAccount, nullptr);
    // Returns at once, unlike exec(), so the test can go on to send keys. Each key goes to the
    // popup active at that moment, since opening a sub-menu changes it.
    menu->popup(QPoint(100, 100));
    // To "Учетные записи", the ninth entry, into it and into the account's
    // sub-menu, down to "В сети".
    for (int step = 0; step < 9; ++step)
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Down);
    // Opening a sub-menu with Right selects its first entry. The second Right therefore opens the
    // menu of "123" at "Не в сети", and one Down reaches "В сети".
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Right);
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Right);
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Down);
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Return);
    // If the choice were applied again as Qt reports it on the menus above, the list would be 7,
    // 7.
    EXPECT_EQ(account->statusRequests, QList<int> { 7 });
    EXPECT_TRUE(world.zylAccount->calls.isEmpty());
    // Deferred deletes normally wait for the event loop, which is not running here, so they are
    // delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(menu.isNull());
}

TEST_F(StatusMenuTest, ProtocolAccountMenuHasOnlyItsStatuses)
{
    CStatusAccount* const account = world.addAccount("123", ContactStatus::DoNotDisturb);
    CStatusMenu menu(Ptr<IAccount>(account), nullptr);
    EXPECT_TRUE(menu.title().isEmpty());
    EXPECT_EQ(menu.stripeWidth(), 5);
    StatusList const list = statusList(&menu);
    // Counts all actions, because statusList() would silently skip an accounts entry if there were
    // one.
    EXPECT_EQ(menu.actions().size(), 8);
    EXPECT_EQ(list.texts, kStatusTexts);
    EXPECT_EQ(list.marked, QStringList { "Не беспокоить" });
    actionNamed(&menu, "Не в сети")->trigger();
    EXPECT_EQ(account->statusRequests, QList<int> { 1 });
    EXPECT_TRUE(world.zylAccount->calls.isEmpty());
}

TEST_F(StatusMenuTest, ItemsWithoutARecordChangeNothing)
{
    std::unique_ptr<CStatusMenu> const menu = zylMenu();
    // The accounts entry opens a sub-menu and stands for no status.
    emit menu->triggered(accountsSubMenu(menu.get())->menuAction());
    QAction stray(QStringLiteral("В сети"));
    // Carries a status text and a list with a 7 in it, but neither may be enough to set a status.
    stray.setData(QVariantList { QVariant(), 7 });
    emit menu->triggered(&stray);
    EXPECT_TRUE(world.zylAccount->calls.isEmpty());
}

TEST_F(StatusMenuTest, ConnectionErrorsReachTheUser)
{
    CNotificationCatcher posted;
    // First case: the answer has already failed before the menu asks for the connection.
    world.zylAccount->answer->error(notification::CError(connectionError, QStringLiteral("нет сети")));
    {
        std::unique_ptr<CStatusMenu> const menu = zylMenu();
        actionNamed(menu.get(), "В сети")->trigger();
    }
    EXPECT_EQ(posted.take(), QStringList { "нет сети" });

    // Second case: the answer is still open when the choice is made, so nothing may be posted yet.
    world.zylAccount->answer = _new_ptr(new defer::defer_base);
    {
        std::unique_ptr<CStatusMenu> const menu = zylMenu();
        actionNamed(menu.get(), "Не в сети")->trigger();
    }
    EXPECT_TRUE(posted.take().isEmpty());
    // The menu is already destroyed here, so reporting a late error must not depend on it still
    // being alive.
    world.zylAccount->answer->error(notification::CError(connectionError, QStringLiteral("занято")));
    EXPECT_EQ(posted.take(), QStringList { "занято" });

    // Third case: an answer that has succeeded posts nothing.
    world.zylAccount->answer = _new_ptr(new defer::defer_base);
    world.zylAccount->answer->done();
    std::unique_ptr<CStatusMenu> const menu = zylMenu();
    actionNamed(menu.get(), "В сети")->trigger();
    EXPECT_TRUE(posted.take().isEmpty());
}

TEST_F(StatusMenuTest, HoveringColoursTheStripeOfTheItemsMenu)
{
    world.addAccount("123", ContactStatus::Online);
    std::unique_ptr<CStatusMenu> const menu = zylMenu();
    QMenu* const accounts = accountsSubMenu(menu.get());
    auto* const accountMenu = static_cast<CZylMenu*>(accounts->actions().first()->menu());

    emit menu->hovered(actionNamed(menu.get(), "Отошел"));
    EXPECT_EQ(menu->stripeColor(), world.gui->colorByStatus(6));
    // Emitted on the top menu with an action of the sub-menu. The sub-menu's stripe must take the
    // colour, while the top menu keeps the one for status 6.
    emit menu->hovered(actionNamed(accountMenu, "В сети"));
    EXPECT_EQ(accountMenu->stripeColor(), world.gui->colorByStatus(7));
    EXPECT_EQ(menu->stripeColor(), world.gui->colorByStatus(6));
    // An entry without a status turns the stripe grey instead of keeping the last status colour.
    emit menu->hovered(accounts->menuAction());
    EXPECT_EQ(menu->stripeColor(), QColor(99, 99, 99));
}

TEST_F(StatusMenuTest, AccountSubMenuTakesTheStripeWidthWhenShown)
{
    world.addAccount("123", ContactStatus::Online);
    std::unique_ptr<CStatusMenu> const menu = zylMenu();
    auto* const accountMenu = static_cast<CZylMenu*>(accountsSubMenu(menu.get())->actions().first()->menu());
    // The width changes from 10 to 5 on showing, not on construction, so it is read on both sides
    // of show().
    EXPECT_EQ(accountMenu->stripeWidth(), 10);
    accountMenu->show();
    EXPECT_EQ(accountMenu->stripeWidth(), 5);
    accountMenu->close();
}

TEST_F(StatusMenuTest, MenusDeleteThemselvesWhenClosedAndTakeUnopenedSubMenusAlong)
{
    world.addAccount("123", ContactStatus::Online);
    QPointer<CStatusMenu> const menu = new CStatusMenu(world.zylAccount, nullptr);
    // Neither sub-menu is ever shown, so they can't go by being closed themselves; they have to go
    // with the top menu.
    QPointer<QMenu> const accounts = accountsSubMenu(menu);
    QPointer<QMenu> const account = accounts->actions().first()->menu();
    menu->show();
    menu->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // A second round, so that a delete still pending after the first is handled before the checks.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(menu.isNull());
    EXPECT_TRUE(accounts.isNull());
    EXPECT_TRUE(account.isNull());
}

} // namespace
