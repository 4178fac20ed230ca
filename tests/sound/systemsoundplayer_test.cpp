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

TEST(SystemSoundPlayerTest, AProgramThatIsNotThereIsNoFault)
{
    CSystemSoundPlayer player;
    player.startProgram(QStringLiteral("no-such-sound-player"), { QStringLiteral("ring.wav") });
    player.startProgram(QString(), {});
}

} // namespace
