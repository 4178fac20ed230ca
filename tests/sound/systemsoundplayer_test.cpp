#include "systemsoundplayer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

int threadCount()
{
    return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

// This process's children of the program a_name, running or ended and
// waiting to be reaped; other parts of the test may have children of their
// own.
int childProcesses(QByteArray const& a_name)
{
    int children = 0;
    for (QString const& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // pid (name) state ppid ...: the name may hold spaces and brackets.
        QByteArray const line = stat.readAll();
        int const nameStart = line.indexOf('(') + 1;
        int const nameEnd = line.lastIndexOf(')');
        QList<QByteArray> const fields = line.mid(nameEnd + 2).split(' ');
        if (line.mid(nameStart, nameEnd - nameStart) == a_name && fields.size() > 1
            && fields.at(1).toLongLong() == getpid())
            ++children;
    }
    return children;
}

TEST(SystemSoundPlayerTest, StartsTheProgramFromThePathWithItsArguments)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QString const played = folder.filePath(QStringLiteral("played файл.wav"));
    CSystemSoundPlayer player;

    player.startProgram(QStringLiteral("touch"), { played });

    QTRY_VERIFY(QFile::exists(played));
}

// Whether Qt's sound player, and with it QtMultimedia, is in the process.
bool qtPlayerMapped()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/libQt5Multimedia.so");
}

// Qt's player comes from its library beside the player's code (here the
// test's folder, where the build puts a copy) with the first file played,
// and not before. No name is given: a sample that loads would keep Qt's
// sample cache waiting at the exit of a test without an event loop.
TEST(SystemSoundPlayerTest, QtsPlayerIsLoadedWithTheFirstFile)
{
    CSystemSoundPlayer player;
    player.startProgram(QStringLiteral("true"), {});
    EXPECT_FALSE(qtPlayerMapped());
    player.playFile(QString());
    EXPECT_TRUE(qtPlayerMapped());
}

// A flood of messages starts as many players: they share one thread, and
// each is reaped when it ends, so that none stays as a zombie.
TEST(SystemSoundPlayerTest, PlayersShareOneThreadAndAreReaped)
{
    CSystemSoundPlayer player;
    player.startProgram(QStringLiteral("true"), {});
    int const threads = threadCount();
    for (int i = 0; i < 8; ++i)
        player.startProgram(QStringLiteral("sleep"), { QStringLiteral("0.5") });
    EXPECT_LE(threadCount(), threads);
    QTRY_VERIFY(childProcesses("sleep") > 0);
    QTRY_COMPARE_WITH_TIMEOUT(childProcesses("sleep"), 0, 10000);
}

TEST(SystemSoundPlayerTest, AProgramThatIsNotThereIsNoFault)
{
    CSystemSoundPlayer player;
    player.startProgram(QStringLiteral("no-such-sound-player"), { QStringLiteral("ring.wav") });
    player.startProgram(QString(), {});
}

} // namespace
