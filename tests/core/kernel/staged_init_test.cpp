/*
 * Checks how the plug-in manager starts plug-ins: loadPlugins() makes the built-in ones, and
 * preparePlugins() calls the queued ones stage by stage. A PluginScript holds the answers a fake
 * plug-in gives and records the stages it was called with. Answer 0 completes the plug-in, 2 asks
 * for another pass, 1 drops it, and an unknown answer fails an assertion. The tests read the
 * outcome from the scripts, the lookup by name, the load errors and the log.
 */
#include "fakes/manager_fixture.h"
#include <weftline/sequence/logic_error.h>
#include <zyl/plugin/pluginnames.h>
#include <zyl/plugins/iaccountsplugin.h>
#include <zyl/plugins/isecretplugin.h>
#include <zyl/plugins/izylserverplugin.h>
#include <zyl/plugins/zylpluginerror.h>
#include <zyl/settings/isettingsplugin.h>

#include <memory>
#include <stdexcept>

namespace {

using StagedInitTest = ManagerTest;

TEST_F(StagedInitTest, EmptyQueueOnlyLogsTheCycle)
{
    EXPECT_TRUE(m_manager->preparePlugins());
    // Comparing the whole list also shows that nothing else is logged at info level when no
    // plug-in waits.
    EXPECT_EQ((std::vector<std::wstring> { L"[begin] plugin init cycle", L"[end] plugin init cycle" }),
        atLevel(takeLogs(), mlog::LL_INFO));
}

TEST_F(StagedInitTest, LaterAnswersTakeOnePassEach)
{
    // The first plug-in answers 2 at stage 0 and 0 at stage 1, so it needs two passes; the second
    // is done after one.
    PluginScript later { "later", true, { 2, 0 } }, now { "now", true, { 0 } };
    add(later);
    add(now);
    EXPECT_TRUE(m_manager->preparePlugins());

    EXPECT_EQ((std::vector<int> { 0, 1 }), later.stagesCalled);
    // A completed plug-in is not called again in the pass that the other one still needs.
    EXPECT_EQ(std::vector<int> { 0 }, now.stagesCalled);
    std::vector<std::wstring> const info = atLevel(takeLogs(), mlog::LL_INFO);
    EXPECT_EQ(1, countOf(info, L"plugin later must init later"));
    EXPECT_EQ(1, countOf(info, L"call plugin later init with stage 1"));
    EXPECT_EQ(1, countOf(info, L"plugin later init complete"));
    EXPECT_EQ(1, countOf(info, L"plugin now init complete"));
    EXPECT_TRUE(m_manager->_plugin("later"));
}

TEST_F(StagedInitTest, TwelvePassesAreTheLimitEvenWhenTheLastCompletes)
{
    // Eleven times "later" and then, with the push below, a 0: the twelfth call, stage 11, would
    // complete the plug-in, yet the cycle still ends in the error.
    PluginScript slow { "slow", true, std::vector<int>(11, 2) };
    slow.stageAnswers.push_back(0);
    add(slow);
    try {
        m_manager->preparePlugins();
        FAIL() << "no error";
    } catch (std::exception const* a_error) {
        // The error is thrown as a pointer, so whoever catches it has to delete it; the owner does
        // so even when an expectation fails.
        std::unique_ptr<std::exception const> owned(a_error);
        EXPECT_NE(nullptr, dynamic_cast<std::logic_error const*>(a_error));
        EXPECT_STREQ("init stages is too big", a_error->what());
    }
    // The twelfth call is still made, so the error comes after it and not in its place.
    EXPECT_EQ(12u, slow.stagesCalled.size());
    EXPECT_EQ(std::vector<std::wstring> { L"[end] plugin init cycle with error: init stages is too big" },
        atLevel(takeLogs(), mlog::LL_ERROR));
}

TEST_F(StagedInitTest, FailedPluginIsDroppedAndTheOthersGoOn)
{
    PluginScript broken { "X", true, { 1 } }, fine { "Y" };
    add(broken);
    add(fine);
    // A failed plug-in does not turn the result to false; it shows only in the log, in
    // loadErrors() and in the failed lookup by name.
    EXPECT_TRUE(m_manager->preparePlugins());
    EXPECT_EQ(std::vector<std::wstring> { L"plugin X init failed" }, atLevel(takeLogs(), mlog::LL_ERROR));
    EXPECT_EQ((QList<PluginLoadError> { { "X", "init failed at stage 0" } }), m_manager->loadErrors());
    EXPECT_FALSE(m_manager->_plugin("X"));
    EXPECT_TRUE(m_manager->_plugin("Y"));
    EXPECT_TRUE(m_manager->preparePlugins());
    EXPECT_EQ(1u, broken.stagesCalled.size()) << "never called again";
}

TEST_F(StagedInitTest, UnknownAnswerFailsTheAssertionAndEndsTheCycle)
{
    // 7 is none of the answers 0, 1 and 2 that the other tests use.
    PluginScript odd { "odd", true, { 7 } };
    add(odd);
    // The expected text is 23 characters long, so substr() cuts off whatever the assertion adds
    // after it.
    EXPECT_EQ(
        std::string("assert \"no case assert\""), assertionText([&] { m_manager->preparePlugins(); }).substr(0, 23));
    std::vector<std::wstring> const errors = atLevel(takeLogs(), mlog::LL_ERROR);
    ASSERT_EQ(1u, errors.size());
    // Position 0 means that the entry begins with this text; what follows it is left open.
    EXPECT_EQ(0u, errors[0].find(L"[end] plugin init cycle with error: assert \"no case assert\""));
}

TEST_F(StagedInitTest, ErrorThrownByAPluginIsLoggedAndPassedOn)
{
    PluginScript throwing { "throwing" };
    // Thrown as a pointer to ZylPluginError, but it reaches the caller of preparePlugins() as a
    // sequence::exception that carries the same text.
    throwing.onStage = [](int) { throw_exception(new ZylPluginError("test", "no database")); };
    add(throwing);
    try {
        m_manager->preparePlugins();
        FAIL() << "no error";
    } catch (sequence::exception const& a_error) {
        EXPECT_EQ("no database", sequence::info(a_error));
    }
    EXPECT_EQ(std::vector<std::wstring> { L"[end] plugin init cycle with error: no database" },
        atLevel(takeLogs(), mlog::LL_ERROR));
}

TEST_F(StagedInitTest, PluginAddedDuringAPassStartsInTheNextOne)
{
    PluginScript added { "added" }, adder { "adder" };
    // Runs inside the adder's own stage call, so the manager's queue grows while the manager is
    // working through it.
    adder.onStage = [&](int) { m_manager->addPlugin(makePlugin(m_manager, added)); };
    add(adder);
    EXPECT_TRUE(m_manager->preparePlugins());
    // The plug-in added midway is called once, with stage 0, and the single end line below shows
    // that this took no second cycle.
    EXPECT_EQ(std::vector<int> { 0 }, added.stagesCalled);
    EXPECT_EQ(1, countOf(atLevel(takeLogs(), mlog::LL_INFO), L"[end] plugin init cycle"));
}

TEST_F(StagedInitTest, BuiltInPluginsAreMadeInOrderAndAccountsRegisteredAfterTheService)
{
    std::vector<std::string> order;
    m_core->onLoadStaticPlugins = [&] {
        // Copies the calls made so far. As the copy already holds all four names, the built-in
        // plug-ins are made before this hook runs.
        order = builtinWorld().calls;
        // The accounts plug-in is registered by now, the history comes next.
        EXPECT_TRUE(m_manager->_plugin("AccountsPlugin"));
    };
    m_manager->loadPlugins();

    EXPECT_EQ((std::vector<std::string> { "settings", "secret", "accounts", "zylServer" }), order);
    // Both sides are compared as IPlugin pointers: the lookup by name and the typed accessor must
    // lead to the same object.
    EXPECT_EQ(m_manager->_plugin("settingsPlugin"), Ptr<IPlugin>(m_manager->settings()));
    EXPECT_EQ(m_manager->_plugin("secretPlugin"), Ptr<IPlugin>(m_manager->secret()));
    EXPECT_EQ(m_manager->_plugin("AccountsPlugin"), Ptr<IPlugin>(m_manager->accounts()));
    EXPECT_EQ(m_manager->_plugin("zyl-serverPlugin"), Ptr<IPlugin>(m_manager->zylServer()));
    EXPECT_EQ(4, m_manager->pluginsIterator()->count());
}

TEST_F(StagedInitTest, BuiltInPluginThatFailsInitStopsTheLoading)
{
    // Has to be set before loadPlugins(), which is where init() is asked.
    builtinWorld().secret.initAnswer = false;
    EXPECT_NE(std::string::npos, assertionText([&] { m_manager->loadPlugins(); }).find("init()"));
    // Loading stops at the secret plug-in: it was made, but accounts and zylServer are not
    // reached, and secret() stays empty.
    EXPECT_EQ((std::vector<std::string> { "settings", "secret" }), builtinWorld().calls);
    EXPECT_FALSE(m_manager->secret());
}

TEST_F(StagedInitTest, BuiltInPluginWithoutFactoryStopsTheLoading)
{
    // A changed copy of the factories needs a manager of its own, because they are handed over in
    // the constructor.
    BuiltinPluginFactories factories = builtinFactories();
    factories.remove(NPluginNames::accounts);
    Ptr<NKernel::CPluginManager> const manager = _new_ptr(new NKernel::CPluginManager(m_core, factories));
    // Makes the core refer to the manager under test and no longer to the fixture's.
    m_core->manager = manager;
    EXPECT_NE(std::string::npos, assertionText([&] { manager->loadPlugins(); }).find("no factory"));
    EXPECT_EQ((std::vector<std::string> { "settings", "secret" }), builtinWorld().calls);
    EXPECT_EQ(std::vector<std::wstring> { L"no factory for the built-in plugin AccountsPlugin" },
        atLevel(takeLogs(), mlog::LL_ERROR));
}

TEST_F(StagedInitTest, DroppedBuiltInPluginIsStillHeldByItsMember)
{
    // Answer 1 at stage 0 makes preparePlugins() drop the plug-in. The lookup by name then fails,
    // but settings() still returns the object.
    builtinWorld().settings.stageAnswers = { 1 };
    m_manager->loadPlugins();
    m_manager->preparePlugins();
    EXPECT_FALSE(m_manager->_plugin("settingsPlugin"));
    EXPECT_TRUE(m_manager->settings());
}

} // namespace
