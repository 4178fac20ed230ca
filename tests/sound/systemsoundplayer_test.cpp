#include "systemsoundplayer.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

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

TEST(SystemSoundPlayerTest, AProgramThatIsNotThereIsNoFault)
{
    CSystemSoundPlayer player;
    player.startProgram(QStringLiteral("no-such-sound-player"), { QStringLiteral("ring.wav") });
    player.startProgram(QString(), {});
}

} // namespace
