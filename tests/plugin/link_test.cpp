#include "application/fakes/recording_sink.h"
#include "fakes/link_probe.h"
#include <weftline/logger/levels.h>
#include <weftline/logger/log.h>
#include <weftline/reference/ref_counter.h>

#include <QPluginLoader>

#include <gtest/gtest.h>

namespace {

TEST(PluginLinkTest, LibraryBindsToTheExecutablesLoggerAndReferenceLock)
{
    QPluginLoader loader(QStringLiteral(LINK_PROBE_PATH));
    ASSERT_TRUE(loader.load()) << loader.errorString().toStdString();
    auto* probe = qobject_cast<ILinkProbe*>(loader.instance());
    ASSERT_NE(nullptr, probe);

    EXPECT_EQ(logger(), probe->boundLogger());

    ASSERT_FALSE(NReference::_ref_locked());
    probe->lockReferences();
    EXPECT_TRUE(NReference::_ref_locked());
    probe->unlockReferences();
    EXPECT_FALSE(NReference::_ref_locked());

    logRecords().take();
    probe->logInfo(L"from the library");
    EXPECT_EQ(std::vector<std::wstring> { L"from the library" }, logRecords().take(mlog::LL_INFO));
}

} // namespace
