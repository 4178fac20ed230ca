/*
 * Checks what a plug-in gets from its base class: initialisation, defaults, casts, closing, and
 * the way to services and logger. The fixture builds a chain of application, core, manager and
 * plug-in, and the plug-in reaches the services along it. Log records are shared by the tests, so
 * they are emptied before each one, and posted events are run after it.
 */
#include "fakes/services.h"
#include "support/recording_sink.h"
#include "support/test_application.h"
#include <weftline/logger/log.h>
#include <weftline/plugin/cplugin.h>
#include <weftline/smartobject/propertiescontainer.h>

#include "support/assertion.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// A plug-in that keeps the base init(int) and wires itself up.
class CWiredPlugin : public CPlugin
{
public:
    using CPlugin::CPlugin;
    // Counts the calls, so that a test can tell one wiring from none or two.
    void setupInterconnections() override { ++wired; }

    int wired = 0;
};

class PluginTest : public testing::Test
{
protected:
    void SetUp() override { logRecords().take(); }
    void TearDown() override { processPostedEvents(); }

    // The order matters: each object is built from the one above it, and the handles go in
    // reverse, the plug-in's first.
    Ptr<CFakeApplication> m_application = _new_ptr(new CFakeApplication);
    Ptr<CFakeZylCore> m_core = _new_ptr(new CFakeZylCore(m_application));
    Ptr<CFakePluginManager> m_manager = _new_ptr(new CFakePluginManager(m_core));
    Ptr<CWiredPlugin> m_plugin = _new_ptr(new CWiredPlugin(m_manager));
};

TEST_F(PluginTest, InitSetsNoAuthorAndNoName)
{
    EXPECT_TRUE(m_plugin->pluginInfo().isEmpty());
    // Set beforehand to show that init replaces an author and does not only fill in a missing one.
    m_plugin->properties(pluginInfoProperties).setValue("author", "someone");
    EXPECT_TRUE(m_plugin->init());

    CPropertiesContainer const& info = m_plugin->pluginInfo();
    EXPECT_EQ(QVariant(QStringLiteral("No author")), info.value("author"));
    EXPECT_FALSE(info.contains("name"));
    EXPECT_EQ(std::vector<std::wstring> { L"[INIT] base plugin" }, logRecords().take(mlog::LL_TRACE));
}

TEST_F(PluginTest, StageZeroWiresUpOnceAndLaterStagesFail)
{
    EXPECT_EQ(0, m_plugin->init(0));
    EXPECT_EQ(1, m_plugin->wired);
    EXPECT_EQ(std::vector<std::wstring> { L"[INIT]  at stage 0" }, logRecords().take(mlog::LL_DEBUG));

    std::string const refusal = failedAssertion([this] { m_plugin->init(1); });
    EXPECT_EQ(0u, refusal.rfind("assert \"a_stage == 0\" at plugin/cplugin.cpp@", 0)) << refusal;
    // The refused stage wires nothing, so the count stays at 1. Its log line is there all the
    // same, as it is written before the assertion fails.
    EXPECT_EQ(1, m_plugin->wired);
    EXPECT_EQ(std::vector<std::wstring> { L"[INIT]  at stage 1" }, logRecords().take(mlog::LL_DEBUG));
}

TEST_F(PluginTest, DefaultsDoNothing)
{
    m_plugin->start();
    EXPECT_FALSE(m_plugin->finish());
    EXPECT_TRUE(m_plugin->settingWidgets().isEmpty());
    EXPECT_TRUE(m_plugin->settingWidgetsForSpecialPage(1).isEmpty());
    EXPECT_EQ(0, m_plugin->wired);
}

TEST_F(PluginTest, MetaObjectCastFindsEachSide)
{
    CPlugin* plugin = m_plugin.get();
    EXPECT_EQ(static_cast<void*>(plugin), plugin->qt_metacast("CPlugin"));
    // A base class may lie at another address than the whole object. The pointer is therefore
    // converted to the base first and to void after that, to give the address the meta cast must
    // return.
    EXPECT_EQ(static_cast<void*>(static_cast<IPlugin*>(plugin)), plugin->qt_metacast("IPlugin"));
    EXPECT_EQ(static_cast<void*>(static_cast<CopyLogger*>(plugin)), plugin->qt_metacast("CopyLogger"));
    EXPECT_EQ(static_cast<void*>(static_cast<ISmartObject*>(plugin)), plugin->qt_metacast("ISmartObject"));
    EXPECT_FALSE(plugin->qt_metacast("IGuiCore"));
    EXPECT_EQ(static_cast<IPlugin*>(plugin), qobject_cast<IPlugin*>(static_cast<QObject*>(plugin)));
}

TEST_F(PluginTest, CloseCompletesThroughTheEventLoop)
{
    bool closed = false;
    m_plugin->close().add_callback([&closed] { closed = true; });
    // The callback must not run inside close or add_callback, but only when the posted events are
    // handled.
    EXPECT_FALSE(closed);
    processPostedEvents();
    EXPECT_TRUE(closed);
}

TEST_F(PluginTest, ServicesComeThroughManagerAndCore)
{
    EXPECT_EQ(m_manager, m_plugin->pluginManager());
    EXPECT_EQ(m_core, m_plugin->core());
    EXPECT_EQ(m_application, m_plugin->application());
    // Nothing has been set in the core yet, and the plug-in passes this on as null without
    // failing.
    EXPECT_FALSE(m_plugin->accountManager());
    EXPECT_FALSE(m_plugin->activeZylAccount());
    EXPECT_FALSE(m_plugin->imagePathResolver());

    auto accounts = _new_ptr(new CFakeAccountManager);
    auto pool = _new_ptr(new CNullMessagePool);
    // Set after the plug-in was made and asked once, so the checks below show that services are
    // looked up at each call and not kept.
    m_core->accounts = accounts;
    m_core->pool = pool;
    EXPECT_EQ(accounts, m_plugin->accountManager());
    EXPECT_EQ(pool, m_plugin->messageManager());
    // A manager is there now but has no active account, which also gives null.
    EXPECT_FALSE(m_plugin->activeZylAccount());
    accounts->active = _new_ptr(new CFakeZylAccount);
    EXPECT_EQ(accounts->active, m_plugin->activeZylAccount());
}

TEST_F(PluginTest, WithoutItsManagerAPluginAnswersNull)
{
    // The plug-in's link to its manager does not keep it alive. Once the fixture lets go and the
    // posted events have run, everything reached through the manager is null.
    m_manager = nullptr;
    processPostedEvents();
    EXPECT_FALSE(m_plugin->pluginManager());
    EXPECT_FALSE(m_plugin->core());
    EXPECT_FALSE(m_plugin->application());
    EXPECT_FALSE(m_plugin->activeZylAccount());
}

TEST_F(PluginTest, LoggerAndACopyOfTheTagsComeFromTheManager)
{
    static wchar_t const kObject[] = L"object";
    EXPECT_EQ(m_manager->logger(), m_plugin->logger());
    EXPECT_STREQ(L"plugin manager", m_plugin->tags()->get_tag(L"submodule"));
    m_plugin->tags()->set_tag(kObject, L"history");
    // The plug-in has its own copy of the tags, so a tag set there does not show in the manager,
    // which answers an unset tag with empty text.
    EXPECT_STREQ(L"", m_manager->tags()->get_tag(kObject));

    // With no manager to take a logger from, the global one is used.
    CPlugin orphan { Ptr<IPluginManager>() };
    EXPECT_EQ(logger(), orphan.logger());
}

} // namespace
