#include <zyl/network/incomingfile.h>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <climits>

namespace {

using NZylNetwork::freeFilePath;
using NZylNetwork::peerFileName;

TEST(IncomingFileTest, APeerNameKeepsOnlyItsLastPart)
{
    struct Case
    {
        char const* sent;
        char const* kept;
    };
    for (Case const& c : { Case { "a.txt", "a.txt" }, Case { "../../.bashrc", "_bashrc" },
             Case { "C:\\Users\\x\\b.doc", "b.doc" }, Case { "dir/", "" }, Case { "..", "" }, Case { "x/.", "" } })
        EXPECT_EQ(QString::fromUtf8(c.kept), peerFileName(QString::fromUtf8(c.sent))) << c.sent;
}

// What is shown of a name is what is stored: nothing that breaks the line,
// turns the text round or hides the file or makes it an option.
TEST(IncomingFileTest, APeerNameIsStoredAsItIsShown)
{
    struct Case
    {
        QString sent;
        QString kept;
    };
    QString const rightToLeft = QStringLiteral("photo") + QChar(0x202E) + QStringLiteral("gpj.sh");
    Case const cases[] = {
        { QStringLiteral(".bash_profile"), QStringLiteral("_bash_profile") },
        { QStringLiteral("-rf"), QStringLiteral("_rf") },
        { rightToLeft, QStringLiteral("photo_gpj.sh") },
        { QStringLiteral("a\nb\r\tc\x7f.txt"), QStringLiteral("a_b__c_.txt") },
        { QStringLiteral("x") + QChar(0x85) + QChar(0x2028) + QChar(0x2029) + QStringLiteral(".txt"),
            QStringLiteral("x___.txt") },
        { QStringLiteral("a") + QChar(0x2066) + QChar(0x2069) + QChar(0x200F) + QChar(0x061C) + QStringLiteral("b"),
            QStringLiteral("a____b") },
        // A lone half of a surrogate pair is no character; a whole pair is.
        { QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b") + QString::fromUcs4(U"\U0001F600"),
            QStringLiteral("a_b") + QString::fromUcs4(U"\U0001F600") },
        { QStringLiteral("Привет, мир.txt"), QStringLiteral("Привет, мир.txt") },
    };
    for (Case const& c : cases)
        EXPECT_EQ(c.kept, peerFileName(c.sent)) << c.sent.toStdString();
}

// The file system would cut the name at its NUL: "evil.sh\0.jpg" is shown
// as a picture and stored as a script.
TEST(IncomingFileTest, APeerNameWithANulIsRefused)
{
    for (QString const& sent : { QStringLiteral("evil.sh") + QChar(0) + QStringLiteral(".jpg"),
             QStringLiteral("a.txt") + QChar(0), QString(QChar(0)) })
        EXPECT_EQ(QString(), peerFileName(sent)) << sent.toStdString();
}

TEST(IncomingFileTest, APeerNameIsCutToNameMaxBytesBetweenCharacters)
{
    struct Case
    {
        QString sent;
        int keptCharacters;
    };
    QString const face = QString::fromUcs4(U"\U0001F600");
    Case const cases[] = {
        { QString(NAME_MAX, QLatin1Char('a')), NAME_MAX },
        { QString(NAME_MAX + 40, QLatin1Char('a')) + QStringLiteral(".sh"), NAME_MAX },
        // Two bytes each: 127 fit.
        { QString(200, QChar(0x0436)), NAME_MAX / 2 },
        // Four bytes each: 63 fit, and no half of a pair is left.
        { face.repeated(100), (NAME_MAX / 4) * 2 },
    };
    for (Case const& c : cases) {
        QString const kept = peerFileName(c.sent);
        EXPECT_EQ(c.keptCharacters, kept.size());
        EXPECT_LE(kept.toUtf8().size(), NAME_MAX);
        EXPECT_TRUE(c.sent.startsWith(kept));
    }
}

TEST(IncomingFileTest, AStoredFileTakesTheFirstFreeName)
{
    QTemporaryDir folder;
    EXPECT_EQ(folder.filePath("a.txt"), freeFilePath(folder.path(), "a.txt"));
    for (char const* const taken : { "a.txt", "a (1).txt", ".hidden" }) {
        QFile file(folder.filePath(QString::fromLatin1(taken)));
        file.open(QIODevice::WriteOnly);
    }
    EXPECT_EQ(folder.filePath("a (2).txt"), freeFilePath(folder.path(), "a.txt"));
    EXPECT_EQ(folder.filePath(".hidden (1)"), freeFilePath(folder.path(), ".hidden"));
}

// A free name for a name of NAME_MAX bytes is no longer than that, and can
// be made; an extension too long to keep whole counts as part of the name.
TEST(IncomingFileTest, AFreeNameForALongNameStaysWithinNameMax)
{
    QTemporaryDir folder;
    struct Case
    {
        QString name;
        QString free;
    };
    Case const cases[] = {
        { QString(NAME_MAX - 4, QLatin1Char('n')) + QStringLiteral(".txt"),
            QString(NAME_MAX - 8, QLatin1Char('n')) + QStringLiteral(" (1).txt") },
        { QStringLiteral("n.") + QString(NAME_MAX - 2, QLatin1Char('e')),
            QStringLiteral("n.") + QString(NAME_MAX - 6, QLatin1Char('e')) + QStringLiteral(" (1)") },
    };
    for (Case const& c : cases) {
        QFile taken(folder.filePath(c.name));
        ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
        QString const path = freeFilePath(folder.path(), c.name);
        EXPECT_EQ(folder.filePath(c.free), path);
        QFile free(path);
        EXPECT_TRUE(free.open(QIODevice::WriteOnly)) << path.toStdString();
    }
}

TEST(IncomingFileTest, AnOfferPastItsBoundsIsRefusedSayingWhy)
{
    using NZylNetwork::kLargestOffer;
    using NZylNetwork::kMostOfferedFiles;
    EXPECT_EQ(QString(), NZylNetwork::offerRefusal(kMostOfferedFiles, kLargestOffer));
    EXPECT_EQ(QStringLiteral("501 files, past the 500 an offer may bring"),
        NZylNetwork::offerRefusal(kMostOfferedFiles + 1, 3));
    EXPECT_EQ(QStringLiteral("9223372036854775808 bytes, past the 1099511627776 an offer may bring"),
        NZylNetwork::offerRefusal(1, quint64(1) << 63));
}

} // namespace
