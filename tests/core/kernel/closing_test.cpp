/*
 * Checks how the plug-in manager closes its plug-ins in passes: each pass asks those still
 * registered, and one that answers "wait" is asked again in the next. Scripts stand in for
 * plug-ins; they decide by the number still registered and count how often they were asked. The
 * tests read the outcome, those counts and the log together. They cover an empty manager, ordered
 * closing, a failing plug-in, two overlapping closes and a deadlock.
 */
#include "fakes/manager_fixture.h"
#include <weftline/sequence/parallel_try.h>
#include <zyl/plugin/pluginmanagererrors.h>
#include <zyl/plugin/pluginwaitcloseother.h>
#include <zyl/plugins/zylpluginerror.h>

namespace {

class ClosingTest : public ManagerTest
{
protected:
    std::shared_ptr<Outcome<void>> closeAll()
    {
        auto outcome = watch(m_manager->close());
        settle(outcome);
        return outcome;
    }
};

// The failures of a pass, as their what() texts.
std::vector<std::string> failuresOf(sequence::exception const& a_failure)
{
    std::vector<std::string> result;
    // A failure that is not a list gives an empty result. The texts are sorted because the order
    // of failures within a pass is not what the tests are about.
    if (auto const* list = dynamic_cast<sequence::exception_list const*>(a_failure.get())) {
        for (sequence::exception const& failure : *list)
            result.push_back(failure.get()->what());
    }
    std::sort(result.begin(), result.end());
    return result;
}

TEST_F(ClosingTest, NothingRegisteredCompletesWithoutAPass)
{
    auto const outcome = closeAll();
    EXPECT_TRUE(outcome->value);
    EXPECT_EQ(std::vector<std::wstring> { L"All plugins closed" }, atLevel(takeLogs(), mlog::LL_INFO));
}

TEST_F(ClosingTest, WaitingPluginsCloseInLaterPassesWithTheSettingsLast)
{
    PluginScript a { "A" }, b { "B" }, c { "C" }, accounts { "AccountsPlugin" }, settings { "settingsPlugin" };
    // Five plug-ins take three passes. In the first A, B and C close; in the second two are left,
    // which suits the accounts but not the settings; in the third the settings are alone.
    accounts.close = closing::waitWhileMoreThan(2);
    settings.close = closing::waitWhileMoreThan(1);
    for (PluginScript const* script : { &a, &b, &c, &accounts, &settings })
        add(*script);

    auto const outcome = closeAll();
    ASSERT_TRUE(outcome->value) << outcome->what();
    EXPECT_EQ(0, m_manager->pluginsIterator()->count());
    for (PluginScript const* script : { &a, &b, &c })
        EXPECT_EQ(1, script->closeCalls) << script->name.toStdString();
    EXPECT_EQ(2, accounts.closeCalls);
    EXPECT_EQ(3, settings.closeCalls);

    std::vector<std::wstring> const info = atLevel(takeLogs(), mlog::LL_INFO);
    EXPECT_EQ(3, countOf(info, L"[begin] send close command to plugins"));
    EXPECT_EQ(2, countOf(info, L"[end] close plugin step completed. Begin next step"));
    EXPECT_EQ(0, countOf(info, L"All plugins closed"));
    // The position of a plug-in's success line in the log, or the log's length if there is none.
    auto const success = [&](std::wstring const& a_name) {
        return std::find(info.begin(), info.end(), L"close plugin " + a_name + L" success") - info.begin();
    };
    EXPECT_LT(success(L"A"), success(L"AccountsPlugin"));
    EXPECT_LT(success(L"AccountsPlugin"), success(L"settingsPlugin"));
}

TEST_F(ClosingTest, OrdinaryErrorFailsTheCloseAfterTheOthersHaveClosed)
{
    PluginScript broken { "broken" }, waiting { "waiting" };
    broken.close = closing::fail("cannot close");
    waiting.close = closing::waitWhileMoreThan(1);
    add(broken);
    add(waiting);

    auto const outcome = closeAll();
    ASSERT_TRUE(outcome->error);
    // The wait of the first pass stays in the reported list although that plug-in closes later.
    // The reason "cannot close" is found in the log, not in these texts.
    EXPECT_EQ((std::vector<std::string> { "wait", "zyl plugin logic error" }), failuresOf(*outcome->error));
    EXPECT_EQ(1, broken.closeCalls);
    EXPECT_EQ(2, waiting.closeCalls) << "the waiting plug-in still closes";
    // The broken plug-in leaves the manager too; otherwise the waiting one would still count two.
    EXPECT_EQ(0, m_manager->pluginsIterator()->count());
    EXPECT_EQ(
        std::vector<std::wstring> { L"close plugin broken failed: cannot close" }, atLevel(takeLogs(), mlog::LL_ERROR));
}

// As the core does when its Zyl account goes offline during the close.
TEST_F(ClosingTest, ACloseAskedForWhileOneRunsWaitsForItAndClosesNothingTwice)
{
    // Holds the accounts' close open until toResult, so that the second request surely arrives
    // while the first is running.
    sequence::deferred_result_controller<void> accountsClosed;
    PluginScript accounts { "AccountsPlugin" }, settings { "settingsPlugin" };
    accounts.close = [accountsClosed](IPluginManager&) { return sequence::deferred_result<void>(accountsClosed); };
    settings.close = closing::waitWhileMoreThan(1);
    add(accounts);
    add(settings);

    auto const first = watch(m_manager->close());
    auto const second = watch(m_manager->close());
    QCoreApplication::sendPostedEvents();
    accountsClosed.toResult();
    settle(first);
    settle(second);

    ASSERT_TRUE(first->value) << first->what();
    ASSERT_TRUE(second->value) << second->what();
    EXPECT_EQ(1, accounts.closeCalls);
    // Asked once while the accounts were there and once alone; a second round of passes would have
    // raised the count.
    EXPECT_EQ(2, settings.closeCalls);
    EXPECT_EQ(0, m_manager->pluginsIterator()->count());
    EXPECT_EQ(std::vector<std::wstring> {}, atLevel(takeLogs(), mlog::LL_ERROR));
}

// Neither can go below two, so a pass in which nobody closes has to end in an error. It comes
// after one pass, with both still registered.
TEST_F(ClosingTest, PluginsWaitingForEachOtherFailInsteadOfLooping)
{
    PluginScript first { "first" }, second { "second" };
    first.close = closing::waitWhileMoreThan(1);
    second.close = closing::waitWhileMoreThan(1);
    add(first);
    add(second);

    auto const outcome = closeAll();
    ASSERT_TRUE(outcome->error);
    auto const* error = dynamic_cast<PluginManagerError const*>(outcome->error->get());
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->info().startsWith("plugins wait for each other to close")) << error->info().toStdString();
    EXPECT_EQ(1, first.closeCalls);
    EXPECT_EQ(2, m_manager->pluginsIterator()->count());
}

} // namespace
