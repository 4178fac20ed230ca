/*
 * Runs the kernel's core inside a fake world and checks four things: where it keeps its storage,
 * how it closes, how it loads the built-in plugins, and which type names it registers. Closing is
 * asynchronous, so those tests call close, pump posted events through the fixture and then read
 * the fake application's counter. Errors that the core only logs are read from a record buffer
 * shared by the whole process, which the fixture drains before a test body starts.
 */
#include "core/kernel/fakes/kernel_world.h"
#include "fakes/builtin_factories.h"
#include "fakes/scripted_plugin.h"
#include "support/assertion.h"
#include "support/recording_sink.h"
#include <weftline/logger/levels.h>
#include <zyl/plugin/pluginnames.h>

#include <QCoreApplication>
#include <QDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

QString const kClosing = QStringLiteral("closing");

class ZylCoreTest : public testing::Test
{
protected:
    // The member world is built before this body runs, so records logged during its construction
    // are dropped as well.
    ZylCoreTest() { logRecords().take(); }

    // Runs the event loop until the core has let the application go (or
    // gives up).
    void settle() const
    {
        // The cap turns a core that never finishes into a failed expectation instead of a hang.
        for (int round = 0; round < 1000 && m_world.application->canDestroyCalls == 0; ++round)
            QCoreApplication::sendPostedEvents();
    }

    KernelWorld m_world;
};

TEST_F(ZylCoreTest, TheStoragePathIsTheZylFolderInTheHome)
{
    QString const expected = m_world.home.path() + QStringLiteral("/.ZYL/");
    // The folder is deleted first, so finding it afterwards proves that asking for the path
    // created it.
    QDir(expected).removeRecursively();
    EXPECT_EQ(m_world.core->zylStoragePath(), expected);
    EXPECT_TRUE(QDir(expected).exists());
    EXPECT_EQ(m_world.core->zylStoragePath(), expected);
}

TEST_F(ZylCoreTest, CloseWithoutAnActiveAccountEndsFromTheEventLoopAndStaysClosing)
{
    m_world.core->close(false);
    EXPECT_EQ(m_world.application->canDestroyCalls, 0);
    EXPECT_TRUE(m_world.core->flags().contains(kClosing));
    settle();
    EXPECT_EQ(m_world.application->canDestroyCalls, 1);
    EXPECT_TRUE(m_world.core->flags().contains(kClosing));
    // Letting the application go does not clear the flag. Only this notification does.
    m_world.core->onZylAccountDisconected();
    EXPECT_FALSE(m_world.core->flags().contains(kClosing));
}

TEST_F(ZylCoreTest, APluginThatFailsToCloseStillLetsTheApplicationGo)
{
    PluginScript broken { QStringLiteral("broken") };
    broken.close = closing::fail(QStringLiteral("stuck"));
    ASSERT_TRUE(m_world.plugins().addPlugin(makePlugin(m_world.core->pluginManager(), broken)));
    m_world.core->close(false);
    settle();
    EXPECT_EQ(m_world.application->canDestroyCalls, 1);
    std::vector<CRecordingSink::Record> const records = logRecords().take();
    EXPECT_TRUE(std::any_of(records.begin(), records.end(), [](CRecordingSink::Record const& a_record) {
        return a_record.level == mlog::LL_ERROR
            && a_record.message.find(L"plugin manager failed to close") != std::wstring::npos;
    }));
}

TEST_F(ZylCoreTest, TheHistoryPluginIsRegisteredOnlyAfterItsInit)
{
    // The refused init trips the assertion before registration, so the later successful load finds
    // no leftover and the count is exactly one.
    builtinWorld().history.initAnswer = false;
    EXPECT_TRUE(failsAssertion([&] { m_world.core->loadStaticPlugins(); }, "plugin->init()"));
    EXPECT_FALSE(m_world.plugins()._plugin(NPluginNames::history));
    builtinWorld().history.initAnswer = true;
    m_world.core->loadStaticPlugins();
    EXPECT_TRUE(m_world.plugins()._plugin(NPluginNames::history));
    EXPECT_EQ(m_world.plugins().pluginsIterator()->count(), 1);
}

TEST_F(ZylCoreTest, TheKernelPointersAreRegisteredUnderTheirSignatureNames)
{
    for (char const* name : { "AccountPtr", "AccountManagerPtr", "ContactPtr", "ConversationPtr", "ZylAccountPtr",
             "ZylCorePtr", "MessagePtr", "PluginPtr", "PluginManagerPtr", "ZylContactPtr", "ZylContactGroupPtr",
             "SmartObjectPtr", "zyl::Message", "zyl::Conversation", "zyl::TalkersSet" })
        EXPECT_NE(QMetaType::type(name), QMetaType::UnknownType) << name;
}

} // namespace
