/*
 * Checks the Qt version comparison and the two information files, which are written into a
 * temporary folder that goes away with its test.
 */
#include <zyl/application/versioninfo.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using namespace NApplicationInfo;

TEST(QtVersionCheck, comparesNumbersNotTexts)
{
    struct Case
    {
        char const* runtime;
        bool accepted;
    };
    // The bound is 4.4.3. As text "4.10.0" would sort before it, as numbers 10 is above 4.
    for (Case const& check : { Case { "4.4.2", false }, Case { "4.4.3", true }, Case { "4.10.0", true },
             Case { "4.4", false }, Case { "5.15.8", true }, Case { "x.y.z", false } }) {
        SCOPED_TRACE(check.runtime);
        EXPECT_EQ(isQtVersionSufficient(QString::fromLatin1(check.runtime)), check.accepted);
    }
    // The parts are weighted by 65536, 256 and 1: 262144 + 1024 + 3 = 263171.
    EXPECT_EQ(versionNumber(QStringLiteral("4.4.3")), 4 * 65536 + 4 * 256 + 3);
}

TEST(InformationFiles, versionFileHoldsExactlyTheVersionText)
{
    QTemporaryDir folder;
    outVersion(folder.path());
    // Writing again must replace the file; appending would give the text twice.
    outVersion(folder.path());
    QFile file(folder.filePath(QStringLiteral("VERSION.info")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("1.0.4.3"));
}

TEST(InformationFiles, configurationFileHasTwoLinesEachEndedByALineFeed)
{
    QTemporaryDir folder;
    outConfiguration(folder.path(), false);
    QFile file(folder.filePath(QStringLiteral("CONFIGURATION.info")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "AppPath=" + folder.path().toUtf8() + "\nSSL=disabled\n");
}
