/*
 * Checks the file helpers: listing folders by mask, finding a name in a row of folders, taking the
 * last part of a path and reading paths from mime data. The fixture builds a small tree in a new
 * temporary folder for each test, with entries meant to be left out beside those to be found.
 */
#include <zyl/zylutils/filelist.h>

#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

class FileListTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        // A folder whose name fits the mask "*.png", to show that listings leave folders out; the
        // link made below does the same for links.
        QDir(m_root.path()).mkpath("a/sub.png");
        QDir(m_root.path()).mkpath("b");
        for (char const* name :
            { "a/b.png", "a/A.png", "a/.hidden.png", "a/c.txt", "b/z.png", "b/both.txt", "a/both.txt" })
            touch(name);
        QFile::link(folder("a") + "b.png", folder("a") + "link.png");
    }

    // With its trailing slash, as callers give folders.
    QString folder(char const* a_name) const { return m_root.path() + "/" + a_name + "/"; }

    void touch(char const* a_relative)
    {
        QFile file(m_root.filePath(a_relative));
        // Opening for writing is enough to create the empty file.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    QTemporaryDir m_root;
};

TEST_F(FileListTest, FilesOfEachFolderInOrderWithHiddenAndWithoutLinksOrFolders)
{
    QString const a = folder("a"), b = folder("b");
    // Folders keep the order given and names are sorted within each; the missing folder adds
    // nothing.
    EXPECT_EQ((QStringList { a + ".hidden.png", a + "A.png", a + "b.png", b + "z.png" }),
        utils::fs::files({ a, b, folder("missing") }, { "*.png" }));
}

TEST_F(FileListTest, FolderWithoutTrailingSlashRunsIntoTheName)
{
    QString const b = m_root.path() + "/b";
    // The name is put straight after the folder as given, so "/b" and "z.png" give "/bz.png".
    EXPECT_EQ(QStringList { b + "z.png" }, utils::fs::files({ b }, { "*.png" }));
}

TEST_F(FileListTest, FirstFolderHoldingTheName)
{
    QString const a = m_root.path() + "/a", b = m_root.path() + "/b";
    EXPECT_EQ(b + "/z.png", utils::fs::file({ a, b }, "z.png"));
    EXPECT_EQ(a + "/both.txt", utils::fs::file({ a, b }, "both.txt"));
    // Unlike the listing, this helper adds a slash of its own, so a folder that ends in one gives
    // a double slash.
    EXPECT_EQ(folder("a") + "/both.txt", utils::fs::file({ folder("a") }, "both.txt"));
    EXPECT_TRUE(utils::fs::file({ a, b }, "none.txt").isNull());
    EXPECT_TRUE(utils::fs::file({}, "z.png").isNull());
}

TEST(FileNameTest, LastPartOfThePath)
{
    EXPECT_EQ("file.txt", utils::fs::name("/tmp/dir/file.txt"));
    EXPECT_EQ("file.txt", utils::fs::name("file.txt"));
}

TEST(MimeDataTest, OnlyLocalFilesBecomePaths)
{
    EXPECT_TRUE(utils::fs::fileListFromMimeData(nullptr).isEmpty());
    QMimeData text;
    text.setText("file:///home/user/x.txt");
    // Text that merely looks like a file address does not count; only the URL list does.
    EXPECT_TRUE(utils::fs::fileListFromMimeData(&text).isEmpty());

    QMimeData dropped;
    dropped.setUrls({ QUrl("file:///home/user/x.txt"), QUrl("http://example.org/page"), QUrl("file://host/p"),
        QUrl("file:///home/user/a%20b.txt"), QUrl("file:/tmp/y") });
    // The web address and the file URL naming a host drop out. The rest keep their order, with
    // "%20" decoded to a space.
    EXPECT_EQ((QStringList { "/home/user/x.txt", "/home/user/a b.txt", "/tmp/y" }),
        utils::fs::fileListFromMimeData(&dropped));
}

} // namespace
