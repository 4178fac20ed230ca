/*
 * Runs a copy of the program with command-line switches and checks its exit code and the files it
 * leaves. The copy lives in a bin folder under a temporary home: the switches write beside the
 * program, and the user folder appears in the home. Each run is waited for before its files are
 * read.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

// The program's command line, run as a user would run it, from a folder of
// its own so that tests running side by side do not share the written files.
namespace {

struct MessengerRun
{
    int exitCode;
    QString folder;
};

MessengerRun runMessenger(QStringList const& a_arguments, QString const& a_home)
{
    QString const folder = a_home + QStringLiteral("/bin");
    QString const program = folder + QStringLiteral("/messenger");
    QDir().mkpath(folder);
    // QFile::copy does not overwrite, so later runs on the same home reuse the first copy.
    if (!QFile::exists(program)) {
        EXPECT_TRUE(QFile::copy(QStringLiteral(ZYL_MESSENGER), program));
    }
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), a_home);
    // With no display and the offscreen platform, the run needs no window system.
    environment.remove(QStringLiteral("DISPLAY"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(environment);
    process.start(program, a_arguments);
    EXPECT_TRUE(process.waitForFinished(30000));
    return { process.exitCode(), folder };
}

QByteArray contentOf(QString const& a_path)
{
    QFile file(a_path);
    // A file that cannot be opened reads as empty, so a missing file fails the comparisons with
    // expected content.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(MessengerCommandLine, versionSwitchWritesSevenBytesAndExits)
{
    QTemporaryDir home;
    // Spaces around the switch are ignored, and -v wins over -c: no configuration file may appear
    // in the third round.
    for (QStringList const& arguments : { QStringList { QStringLiteral("-v") }, QStringList { QStringLiteral(" -v ") },
             QStringList { QStringLiteral("-v"), QStringLiteral("-c") } }) {
        SCOPED_TRACE(arguments.join(QLatin1Char(',')).toStdString());
        MessengerRun const run = runMessenger(arguments, home.path());
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(contentOf(run.folder + QStringLiteral("/VERSION.info")), QByteArray("1.0.4.3"));
        // The rounds share one folder, so a file left behind would let the next round pass without
        // writing its own.
        QFile::remove(run.folder + QStringLiteral("/VERSION.info"));
        EXPECT_FALSE(QFile::exists(run.folder + QStringLiteral("/CONFIGURATION.info")));
        EXPECT_FALSE(QFileInfo::exists(home.path() + QStringLiteral("/.ZYL")));
    }
}

TEST(MessengerCommandLine, configurationSwitchWritesTheFolderAndSslAndCreatesTheUserFolder)
{
    QTemporaryDir home;
    MessengerRun const run = runMessenger({ QStringLiteral("-c") }, home.path());
    EXPECT_EQ(run.exitCode, 0);
    QByteArray const configuration = contentOf(run.folder + QStringLiteral("/CONFIGURATION.info"));
    EXPECT_TRUE(configuration.startsWith("AppPath=" + QDir(run.folder).absolutePath().toUtf8() + "\nSSL="))
        << configuration.constData();
    // The ending fits both "enabled" and "disabled", so the test holds whether or not SSL is
    // available.
    EXPECT_TRUE(configuration.endsWith("abled\n"));
    EXPECT_TRUE(QFileInfo(home.path() + QStringLiteral("/.ZYL")).isDir());
}
