/*
 * Loads the probe library and checks that it uses the executable's symbols in place of its own.
 * The first test shows this by effect, through the logger, the reference lock and the log records.
 * The second asks the dynamic linker which file a symbol came from.
 */
#include "fakes/link_probe.h"
#include "support/recording_sink.h"
#include <weftline/logger/levels.h>
#include <weftline/logger/log.h>
#include <weftline/reference/ref_counter.h>

#include <QLibrary>
#include <QPluginLoader>

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace {

TEST(PluginLinkTest, LibraryBindsToTheExecutablesLoggerAndReferenceLock)
{
    QPluginLoader loader(QStringLiteral(LINK_PROBE_PATH));
    ASSERT_TRUE(loader.load()) << loader.errorString().toStdString();
    auto* probe = qobject_cast<ILinkProbe*>(loader.instance());
    ASSERT_NE(nullptr, probe);

    EXPECT_EQ(logger(), probe->boundLogger());

    // Were the lock already held, the check after lockReferences would prove nothing.
    ASSERT_FALSE(NReference::_ref_locked());
    probe->lockReferences();
    EXPECT_TRUE(NReference::_ref_locked());
    probe->unlockReferences();
    EXPECT_FALSE(NReference::_ref_locked());

    // Drops what was logged before, so that only the library's line is compared.
    logRecords().take();
    probe->logInfo(L"from the library");
    EXPECT_EQ(std::vector<std::wstring> { L"from the library" }, logRecords().take(mlog::LL_INFO));
}

TEST(PluginLinkTest, ProductModuleLinkedIntoALibraryBringsNoSupportLibraryCopy)
{
    QPluginLoader loader(QStringLiteral(LINK_PROBE_PATH));
    ASSERT_TRUE(loader.load()) << loader.errorString().toStdString();
    auto* probe = qobject_cast<ILinkProbe*>(loader.instance());
    ASSERT_NE(nullptr, probe);

    EXPECT_EQ(QStringLiteral("a?b"), probe->correctedText(QString("a") + QChar(2) + "b"));
    std::string const refused = probe->refusedCorrection();
    // Searching backwards from position 0 can match only at the start, so this compares a prefix
    // and leaves the line number open.
    EXPECT_EQ(0u, refused.rfind("assert \"isStringCorrect(a_replacement)\" at textconvertor/utf8_check.cpp@", 0))
        << refused;

    // Looked up from the library, a support symbol is found only in the
    // executable (or not at all): the library defines none of its own.
    QLibrary library(QStringLiteral(LINK_PROBE_PATH));
    ASSERT_TRUE(library.load());
    for (char const* symbol : { "_Z6loggerv", "_Z17_asserter_releasePKcS0_i", "_ZN10NReference9_ref_lockEv" }) {
        void* const found = reinterpret_cast<void*>(library.resolve(symbol));
        if (!found)
            continue;
        Dl_info origin {};
        ASSERT_NE(0, dladdr(found, &origin)) << symbol;
        // dladdr gives the file whose image holds the address, which must not be the library.
        EXPECT_STRNE(LINK_PROBE_PATH, origin.dli_fname) << symbol;
    }
}

} // namespace
