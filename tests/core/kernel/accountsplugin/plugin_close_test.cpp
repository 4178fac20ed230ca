// The accounts plug-in's close, which stops its controllers, and the tray's
// status menu.
#include "accountcontroller.h"
#include "fakes/login_world.h"
#include "support/qt_printers.h"
#include "support/recording_sink.h"
#include <weftline/logger/levels.h>
#include <zyl/kernel/iaccountmanager.h>
#include <zyl/plugin/pluginwaitcloseother.h>
#include <zyl/plugins/accountsstatusmenu.h>

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QPointer>

#include <algorithm>

namespace {

// Checks the order in which the accounts plug-in shuts down and when the status action carries a
// submenu. A direct close is refused while other plug-ins are open; the manager's close then ends
// with the controllers stopped one by one. That order is read from the log: closeStopLines keeps
// the stop and local-save messages as logged and drops the rest. A test drains the records before
// the step it judges, so older lines cannot count.
std::vector<std::wstring> closeStopLines(std::vector<CRecordingSink::Record> const& a_records)
{
    std::vector<std::wstring> lines;
    for (CRecordingSink::Record const& record : a_records) {
        if (record.message.rfind(L"Stop account controller", 0) == 0
            || record.message == L"Сохранить контакт лист локально")
            lines.push_back(record.message);
    }
    return lines;
}

using PluginCloseTest = LoginTest;

TEST_F(PluginCloseTest, CloseWaitsForTheOtherPluginsThenStopsEveryControllerInTurn)
{
    for (QString const& uin : QStringList { "1", "2", "3" })
        loginNewProfile(uin);
    ASSERT_EQ(world().accounts->allZylAccountControllers().size(), 3);
    ASSERT_GT(world().plugins().pluginsIterator()->count(), 2);
    logRecords().take();

    sequence::deferred_result<void> const refused = world().accounts->close();
    ASSERT_TRUE(refused.is_execute_exception_callback());
    bool waits = false;
    // The cast gives null for an exception of another type, so the wait below fails instead of
    // accepting just any refusal.
    refused.add_exception_callback([&](sequence::exception const& a_error) {
        waits = dynamic_cast<PluginWaitCloseOther const*>(a_error.get()) != nullptr;
    });
    EXPECT_TRUE(waitFor([&] { return waits; }));
    EXPECT_EQ(world().accounts->allZylAccountControllers().size(), 3);
    EXPECT_TRUE(closeStopLines(logRecords().take()).empty());

    // The manager closes the others first and asks again.
    sequence::deferred_result<void> const closed = world().plugins().close();
    ASSERT_TRUE(waitFor([&] { return closed.is_complited(); }));
    EXPECT_TRUE(closed.is_execute_callback());
    std::vector<std::wstring> const lines = closeStopLines(logRecords().take());
    // Three controllers with a stop line and a save line each give 3 * 2 = 6. The assert also
    // guards the loop, which reads lines[i + 1] and would run past the end on an odd count.
    ASSERT_EQ(lines.size(), 6u);
    for (size_t i = 0; i < lines.size(); i += 2) {
        EXPECT_EQ(lines[i].rfind(L"Stop account controller for zyl account profile", 0), 0u);
        EXPECT_EQ(lines[i + 1], L"Сохранить контакт лист локально") << "each stop saves before the next";
    }
    EXPECT_TRUE(world().accounts->allZylAccountControllers().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(profilePath(QStringLiteral("profile3")) + "cl.xml"));
}

TEST_F(PluginCloseTest, CloseWithoutControllersCompletesAtOnceOnceOnlyTwoPluginsAreLeft)
{
    sequence::deferred_result<void> const closed = world().plugins().close();
    ASSERT_TRUE(waitFor([&] { return closed.is_complited(); }));
    EXPECT_TRUE(closed.is_execute_callback());
}

TEST_F(PluginCloseTest, TheStatusEntryHasAMenuOnlyWhileAZylAccountIsActive)
{
    QAction status(QStringLiteral("Статус"), nullptr);
    // A null action has nothing to check afterwards: the call only has to return.
    world().accounts->showAccountsStatusSubMenu(nullptr);
    world().accounts->showAccountsStatusSubMenu(&status);
    EXPECT_EQ(status.menu(), nullptr);

    Ptr<IZylAccount> const active = loginNewProfile(QStringLiteral("7"));
    ASSERT_TRUE(active);
    Ptr<IZylAccount> madeFor;
    setAccountsStatusMenuFactory([&](Ptr<IZylAccount> const& a_zylAccount) {
        madeFor = a_zylAccount;
        return new QMenu;
    });
    world().accounts->showAccountsStatusSubMenu(&status);
    // The factory writes to the local madeFor by reference, so it is taken out before the test
    // ends.
    setAccountsStatusMenuFactory(nullptr);
    // QPointer turns null when the menu is deleted, which lets the last check see the deletion
    // without touching a dead object.
    QPointer<QMenu> const menu = status.menu();
    EXPECT_TRUE(menu);
    EXPECT_EQ(madeFor, active);

    world().core->accountManager()->unsetActiveZylAccount();
    world().accounts->showAccountsStatusSubMenu(&status);
    EXPECT_EQ(status.menu(), nullptr);
    // Delivers pending deleteLater calls at once, since no event loop runs here to do it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(menu) << "the old menu goes";
}

} // namespace
