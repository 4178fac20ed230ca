// The accounts plug-in's close, which stops its controllers, and the tray's
// status menu.
#include "accountcontroller.h"
#include "fakes/login_world.h"
#include "support/qt_printers.h"
#include "support/recording_sink.h"
#include <weftline/application/time_seam.h>
#include <weftline/logger/levels.h>
#include <weftline/notification/notification_event.h>
#include <zyl/kernel/iaccountmanager.h>
#include <zyl/plugin/pluginwaitcloseother.h>
#include <zyl/plugins/accountsstatusmenu.h>

#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Keeps the two kinds of line a controller's stop logs, in the order they were logged, so that the
// caller can check how the stops follow one another. The save line must match whole; the stop line
// goes on with more text, so only its start is compared.
std::vector<std::wstring> closeStopLines(std::vector<CRecordingSink::Record> const& a_records)
{
    std::vector<std::wstring> lines;
    for (CRecordingSink::Record const& record : a_records) {
        // With a start position of 0, rfind can match only at the first character: a prefix test.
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
    // Weak pointers, so that the test itself keeps no controller alive and the check for expired
    // ones after the close means something.
    std::vector<std::weak_ptr<NAccountsPlugins::CZylAccountController>> controllers;
    for (NAccountsPlugins::CAccountsPlugin::ControllerPtr const& controller :
        world().accounts->allZylAccountControllers())
        controllers.push_back(controller);
    ASSERT_GT(world().plugins().pluginsIterator()->count(), 2);
    // Drops what the logins logged; the counts below are of the close alone.
    logRecords().take();

    // Asked directly, past the manager, while other plug-ins are still open. The refusal is there
    // on return, but its callback may run later, hence the wait; an exception of another type
    // leaves waits false.
    sequence::deferred_result<void> const refused = world().accounts->close();
    ASSERT_TRUE(refused.is_execute_exception_callback());
    bool waits = false;
    refused.add_exception_callback([&](sequence::exception const& a_error) {
        waits = dynamic_cast<PluginWaitCloseOther const*>(a_error.get()) != nullptr;
    });
    EXPECT_TRUE(waitFor([&] { return waits; }));
    // A refused close must have stopped nothing, as the manager will ask again.
    EXPECT_EQ(world().accounts->allZylAccountControllers().size(), 3);
    EXPECT_TRUE(closeStopLines(logRecords().take()).empty());

    // The manager closes the others first and asks again.
    sequence::deferred_result<void> const closed = world().plugins().close();
    ASSERT_TRUE(waitFor([&] { return closed.is_complited(); }));
    EXPECT_TRUE(closed.is_execute_callback());
    std::vector<std::wstring> const lines = closeStopLines(logRecords().take());
    ASSERT_EQ(lines.size(), 6u);
    // Three controllers give six lines: a stop at 0, 2 and 4, its save at 1, 3 and 5. Stops
    // running into each other would break the pairs.
    for (size_t i = 0; i < lines.size(); i += 2) {
        EXPECT_EQ(lines[i].rfind(L"Stop account controller for zyl account profile", 0), 0u);
        EXPECT_EQ(lines[i + 1], L"Сохранить контакт лист локально") << "each stop saves before the next";
    }
    EXPECT_TRUE(world().accounts->allZylAccountControllers().isEmpty());
    EXPECT_TRUE(std::all_of(controllers.begin(), controllers.end(),
        [](std::weak_ptr<NAccountsPlugins::CZylAccountController> const& a_controller) {
            return a_controller.expired();
        }))
        << "the quit lets each controller go";
    EXPECT_TRUE(QFileInfo::exists(profilePath(QStringLiteral("profile3")) + "cl.xml"));
}

// A run ended without the close is a killed program: the change whose save
// was still waiting is never written, neither then nor amid a later run.
TEST_F(PluginCloseTest, ARunEndedWithoutTheCloseWritesNothingMore)
{
    timeSeam::CScopedScale const sooner(0.01);
    // A file that can't be opened reads as empty text: the wait below goes on polling, and the
    // last check holds for a list never written as well.
    auto const listText = [this](Ptr<IZylAccount> const& a_zylAccount) {
        QFile file(profilePath(a_zylAccount->id()) + QStringLiteral("cl.xml"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    world().accounts->setupInterconnections();
    Ptr<IZylAccount> const killed = loginNewProfile(QStringLiteral("1234"));
    ASSERT_TRUE(killed);
    killed->setPureCaption(QStringLiteral("Петя"));
    // No event loop turn comes between the caption's change and this, so its save is still waiting
    // when the run ends.
    restart();

    world().accounts->setupInterconnections();
    Ptr<IZylAccount> const next = loginNewProfile(QStringLiteral("5678"));
    ASSERT_TRUE(next);
    // With one id for both, the later save would overwrite the earlier caption and hide a late
    // write.
    ASSERT_NE(next->id(), killed->id());
    next->setPureCaption(QStringLiteral("Вася"));
    // The second run's save is also the measure of time: a save left over from the first run,
    // asked for earlier, would have had its chance by then.
    ASSERT_TRUE(waitFor([&] { return listText(next).contains(QStringLiteral("Вася")); }));
    EXPECT_FALSE(listText(killed).contains(QStringLiteral("Петя")));
}

// A timer of the test that asks for the world amid a restart's end gets
// the ending one, and the next world's notifications reach its GUI.
TEST_F(PluginCloseTest, ATimerAmidARestartsEndFindsTheEndingWorld)
{
    LoginWorld const* const ending = &world();
    LoginWorld const* asked = nullptr;
    // Nothing turns the event loop before restart(), so the timer can fire only within it; if it
    // didn't, asked would stay null and the comparison fail.
    QTimer::singleShot(0, [&] { asked = &world(); });
    restart();
    EXPECT_EQ(asked, ending);
    notification::post(QStringLiteral("Текст"), QStringLiteral("Заголовок"));
    EXPECT_TRUE(waitFor([&] { return !world().gui->takeWarnings().empty(); })) << "the warning is shown";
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
    // A null action must do no harm, and with no profile logged in the real one gets no menu.
    world().accounts->showAccountsStatusSubMenu(nullptr);
    world().accounts->showAccountsStatusSubMenu(&status);
    EXPECT_EQ(status.menu(), nullptr);

    Ptr<IZylAccount> const active = loginNewProfile(QStringLiteral("7"));
    ASSERT_TRUE(active);
    Ptr<IZylAccount> madeFor;
    // The factory outlives this call and holds a reference to the local madeFor, so it is cleared
    // right after its one use.
    setAccountsStatusMenuFactory([&](Ptr<IZylAccount> const& a_zylAccount) {
        madeFor = a_zylAccount;
        return new QMenu;
    });
    world().accounts->showAccountsStatusSubMenu(&status);
    setAccountsStatusMenuFactory(nullptr);
    // Becomes null by itself once the menu is deleted, which the last check relies on.
    QPointer<QMenu> const menu = status.menu();
    EXPECT_TRUE(menu);
    EXPECT_EQ(madeFor, active);

    world().core->accountManager()->unsetActiveZylAccount();
    world().accounts->showAccountsStatusSubMenu(&status);
    EXPECT_EQ(status.menu(), nullptr);
    // A deleteLater() waits for the event loop, which doesn't turn here; this carries out the
    // pending deletions of all objects now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(menu) << "the old menu goes";
}

} // namespace
