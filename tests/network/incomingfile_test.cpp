#include <zyl/network/incomingfile.h>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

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
    for (Case const& c : { Case { "a.txt", "a.txt" }, Case { "../../.bashrc", ".bashrc" },
             Case { "C:\\Users\\x\\b.doc", "b.doc" }, Case { "dir/", "" }, Case { "..", "" }, Case { "x/.", "" } })
        EXPECT_EQ(QString::fromUtf8(c.kept), peerFileName(QString::fromUtf8(c.sent))) << c.sent;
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

} // namespace
