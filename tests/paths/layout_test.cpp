/*
 * Checks the folder layout that the resolver derives from the executable's folder and from HOME,
 * along with what it logs and how it fails. Most expectations are plain path comparisons against
 * the fixture's temporary installation. The logging tests depend on order: records or messages
 * left from earlier must be cleared before the calls whose output is counted.
 */
#include "fakes/resolver_fixture.h"
#include "support/recording_sink.h"
#include <weftline/logger/levels.h>

#include <QFile>

#include <memory>
#include <stdexcept>

namespace {

using LayoutTest = ResolverTest;

TEST_F(LayoutTest, FoldersFollowTheExecutableAndTheHome)
{
    Ptr<CImagePathResolver> const resolver = makeResolver();
    QString const share = m_prefix + "share/zyl/";
    QString const images = share + "images/";
    QString const zyl = m_home.path() + "/.ZYL/";
    struct Case
    {
        QString actual;
        QString expected;
    };
    Case const cases[] = {
        { resolver->rootPath(), m_prefix },
        { resolver->appPath(), m_prefix + "bin/" },
        { resolver->libPath(), m_prefix + "lib/zyl/" },
        // Before the start names the application.
        { resolver->libPathOf("ZYL"), m_prefix + "lib/zyl/" },
        { resolver->protocolPluginPath(), m_prefix + "lib/zyl/" },
        { resolver->sharedPath(), share },
        { resolver->guiPixmapPath(), images },
        { resolver->guiPixmapPath("x.png"), images + "x.png" },
        { resolver->defaultAvatar(), images + "avatar1.png" },
        { resolver->smilesPath(), images + "smiles/" },
        { resolver->zylAvatarsCollectionPath(), images + "avatars/" },
        { resolver->soundsPath(), share + "sounds/" },
        { resolver->messageThemes(), share + "uithemes/messagewindow/" },
        { resolver->certificatesPath(), share + "cert/" },
        { resolver->homePath(), m_home.path() + "/" },
        { resolver->writablePath(), zyl },
        { resolver->zylAvatarsPath(), zyl + "avatars/" },
        { resolver->fileStorePath(), zyl + "files/" },
    };
    for (Case const& c : cases)
        EXPECT_EQ(c.expected, c.actual);
    // The list pairs the prefix as given with the prefix after links are resolved. Nothing is
    // linked here, so the same folder appears twice.
    EXPECT_EQ(QStringList({ share + "translations/", share + "translations/" }), resolver->translations());
    EXPECT_FALSE(QDir(zyl).exists()) << "the per-user folder is made by the program entry";
}

TEST_F(LayoutTest, StatusIconsAreNumberedWithoutRangeCheck)
{
    Ptr<CImagePathResolver> const resolver = makeResolver();
    QString const status = m_prefix + "share/zyl/images/status/";
    struct Case
    {
        int status;
        QString file;
    };
    // Any negative status tried gives status1.png, and from 0 upwards the number goes straight
    // into the name: 8 gives s8.png and 12 gives s12.png.
    for (Case const& c : { Case { -5, "status1.png" }, Case { -1, "status1.png" }, Case { 0, "s0.png" },
             Case { 8, "s8.png" }, Case { 12, "s12.png" } }) {
        SCOPED_TRACE(c.status);
        EXPECT_EQ(status + c.file, resolver->statusIconPath(c.status));
    }
}

TEST_F(LayoutTest, LinkedInstallationLogsTheResolvedPrefixBesideTheLinkedOne)
{
    QString const link = QDir(m_install.path()).canonicalPath() + "/link";
    // The link stands for the whole installation folder, so link/bin leads to the real bin while
    // its path text differs.
    ASSERT_TRUE(QFile::link(m_prefix, link));
    // Discards what was logged before, so that the three records counted below come from this
    // resolver alone.
    logRecords().take();
    Ptr<CImagePathResolver> const resolver = makeResolver(link + "/bin");

    // Paths keep the spelling they were given; the resolved prefix shows up only as the second
    // translations folder and in the log.
    EXPECT_EQ(link + "/", resolver->rootPath());
    EXPECT_EQ(QStringList({ link + "/share/zyl/translations/", m_prefix + "share/zyl/translations/" }),
        resolver->translations());
    std::vector<std::wstring> const records = logRecords().take(mlog::LL_INFO);
    ASSERT_EQ(3u, records.size());
    EXPECT_EQ(L"Текущая сборка для linux (debug)", records[0]);
    EXPECT_EQ(L"search translations paths", records[1]);
    std::wstring const breakLine = L"\n                   \t";
    std::wstring const expected = L"Пути до различных частей прилоежния:" + breakLine + L"application prefix \""
        + m_prefix.toStdWString() + L"\" " + breakLine + L"share \"" + (link + "/share/zyl/").toStdWString() + L"\" "
        + breakLine + L"lib exec \"" + (link + "/lib/zyl/").toStdWString() + L"\" " + breakLine + L"status icon  \""
        + (link + "/share/zyl/images/status/s3.png").toStdWString() + L"\" ";
    // Only the beginning is compared exactly. The later entries are searched for by their labels,
    // so the text between them may vary.
    EXPECT_EQ(expected, records[2].substr(0, expected.size()));
    EXPECT_NE(std::wstring::npos, records[2].find(breakLine + L"file store path\""));
    EXPECT_NE(std::wstring::npos, records[2].find(breakLine + L"translations: (\""));
}

TEST_F(LayoutTest, MissingApplicationFailsTheAssertion)
{
    try {
        // Built directly because makeResolver would pass the fixture's application, and the point
        // is a null one.
        CImagePathResolver resolver(Ptr<IZylApplication>(), m_prefix + "bin");
        FAIL() << "no assertion";
    } catch (std::runtime_error const* a_error) {
        // The assertion is thrown as a pointer, which this owner frees once its text has been
        // checked.
        std::unique_ptr<std::runtime_error const> owned(a_error);
        EXPECT_NE(std::string::npos, std::string(owned->what()).find("assert \"application()\""));
    }
}

// Global because a Qt message handler is a plain function pointer and cannot carry a captured
// list.
QStringList g_debugMessages;

void keepDebugMessage(QtMsgType, QMessageLogContext const&, QString const& a_message)
{
    g_debugMessages << a_message;
}

TEST_F(LayoutTest, TemporaryFolderIsReportedAndEmpty)
{
    Ptr<CImagePathResolver> const resolver = makeResolver();
    g_debugMessages.clear();
    // Installed around the one call only and put back before the expectations, so that messages
    // from elsewhere do not add to the count of one.
    QtMessageHandler const previous = qInstallMessageHandler(keepDebugMessage);
    QString const path = resolver->tmpPath();
    qInstallMessageHandler(previous);

    EXPECT_TRUE(path.isEmpty());
    ASSERT_EQ(1, g_debugMessages.size());
    EXPECT_TRUE(g_debugMessages.first().startsWith("DEBUG_BREAK( false ) in paths/pathresolver.cpp , "))
        << g_debugMessages.first().toStdString();
}

} // namespace
