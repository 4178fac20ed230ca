/*
 * Loads smile sets from folders written on the fly and checks lookup, searching, error boxes,
 * saving and the listing of folders. A set folder holds "smiles.txt" plus numbered pictures, and a
 * line's place in that file gives both the smile's id and its picture number. Messages go through
 * an injected function into m_boxes, so the tests can read what a user would have been shown. The
 * temporary root belongs to the fixture and disappears with it.
 */
#include "fakes/gif_bytes.h"
#include "smile_set.h"
#include "support/qt_printers.h"

#include <QDir>
#include <QFile>
#include <QMovie>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Boxes = QList<QPair<QString, QString>>;

// ASSERT_TRUE leaves just this helper, so the calling test goes on after a failed open. The file
// is closed by the destructor, so its bytes are on disk before a set reads them.
void writeFile(QString const& a_path, QByteArray const& a_bytes)
{
    QFile file(a_path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(a_bytes);
}

// A set folder with its "smiles.txt" and pictures for the first a_pictures lines.
class SmileSetTest : public testing::Test
{
protected:
    // Pictures are numbered from 001, one ahead of the ids, which start at 0. Picture i is i wide
    // and 2 * i high, so the sizes differ and two pictures give a maximum of 2 by 4.
    QString makeSet(QString const& a_name, QByteArray const& a_lines, int a_pictures)
    {
        QString const folder = m_root.path() + "/" + a_name;
        QDir().mkpath(folder);
        writeFile(folder + "/smiles.txt", a_lines);
        for (int i = 1; i <= a_pictures; ++i)
            writeFile(
                folder + QString("/%1.gif").arg(i, 3, 10, QLatin1Char('0')), textconvertor_test::gifBytes(i, 2 * i));
        return folder;
    }

    // The returned function keeps a pointer to the fixture, so a set using it must not outlive the
    // test; the sets here are locals of the test bodies.
    CSmileSet::InformationBox recorder()
    {
        return [this](QString const& a_caption, QString const& a_text) { m_boxes.append({ a_caption, a_text }); };
    }

    QTemporaryDir m_root;
    Boxes m_boxes;
};

// Reduces the finds to position -> (length, id) for easy comparison, and checks on the way that
// the map key agrees with the position stored in the find.
QMap<int, QPair<int, int>> finds(CSmileSet& a_set, QString const& a_text, int a_offset = 0)
{
    QMap<int, QPair<int, int>> result;
    auto const found = a_set.findSmiles(a_text, a_offset);
    for (auto it = found.cbegin(); it != found.cend(); ++it) {
        EXPECT_EQ(it.key(), it->position);
        result.insert(it->position, { it->length, it->id });
    }
    return result;
}

} // namespace

TEST_F(SmileSetTest, LoadsCodesPatternsAndPictures)
{
    CSmileSet set(recorder());
    // A single tab separates codes and a double tab starts the patterns. The first line therefore
    // has two codes and no pattern, the second one code and the pattern ";\)".
    QString const folder = makeSet("basic", ":)\t:-)\n;)\t\t;\\)\n", 2);
    set.load(folder);

    EXPECT_TRUE(m_boxes.isEmpty());
    EXPECT_FALSE(set.isEmpty());
    EXPECT_EQ(set.count(), 2);
    EXPECT_EQ(set.pathToSmileSet(), folder);
    EXPECT_EQ(set.findFileName(folder, 0), folder + QDir::separator() + "001.gif");
    EXPECT_EQ(set.findFileName(folder, 2), QString());
    EXPECT_EQ(set.smile(":-)"), set.smileById(0));
    EXPECT_EQ(set.smile(";)"), set.smileById(1));
    EXPECT_EQ(set.smile("unknown"), nullptr) << "a name the set does not know has no picture";
    EXPECT_TRUE(set.smileById(0)->isValid());
    EXPECT_EQ(set.smileName(0), ":)");
    EXPECT_EQ(set.maximumSize(), QSize(2, 4));

    EXPECT_EQ(finds(set, "a;)"), (QMap<int, QPair<int, int>> { { 1, { 2, 1 } } }));
    // The offset is added to the reported positions: ":-)" stands at 1 and ":)" at 5, which become
    // 11 and 15.
    EXPECT_EQ(finds(set, "x:-) :)", 10), (QMap<int, QPair<int, int>> { { 11, { 3, 0 } }, { 15, { 2, 0 } } }));
}

TEST_F(SmileSetTest, ReadsTheLineFormat)
{
    CSmileSet set(recorder());
    // The empty second line still takes id 1 and picture 002. If it were skipped, the lines after
    // it would be paired with the wrong pictures.
    set.load(makeSet("lines", "a\tb\n\nc\t\t\nd\t\tx\t\ty\nq\t\t(k)(l)(m)\nr\t\tx(r+)\ns\t\t(s)(t)\n", 7));

    EXPECT_EQ(set.count(), 7);
    EXPECT_EQ(set.smileName(1), "");
    EXPECT_EQ(set.smile("d"), set.smileById(3));
    // A line of three fields keeps its codes and matches by them.
    EXPECT_EQ(finds(set, "d x"), (QMap<int, QPair<int, int>> { { 0, { 1, 3 } } }));
    // Empty lines and empty patterns find nothing and do not stall the search.
    EXPECT_EQ(finds(set, "ab c"), (QMap<int, QPair<int, int>> { { 0, { 1, 0 } }, { 1, { 1, 0 } } }));
    // Three groups: the second, behind the first; one group: its text, at the
    // match; two groups: the pattern is given up.
    EXPECT_EQ(finds(set, "klm xrr st"), (QMap<int, QPair<int, int>> { { 1, { 1, 4 } }, { 4, { 2, 5 } } }));
}

// Placed behind the first group, the second group of "((aaa))(b)" ran past
// the end of "aaab".
TEST_F(SmileSetTest, AFindWithThreeGroupsLiesInsideItsMatch)
{
    CSmileSet set(recorder());
    set.load(makeSet("nested", "p\t\t((aaa))(b)\nq\t\t(x(y))(z)\nr\t\t(m)(n)?(o)\n", 3));
    // Groups are counted by their opening brackets, so the second group here is the inner "aaa",
    // lying at 0 with length 3.
    EXPECT_EQ(finds(set, "aaab"), (QMap<int, QPair<int, int>> { { 0, { 3, 0 } } }));
    EXPECT_EQ(finds(set, "xyz"), (QMap<int, QPair<int, int>> { { 1, { 1, 1 } } }));
    // The optional second group takes no part in the match of "mo", so there is nothing to report.
    EXPECT_EQ(finds(set, "mo"), (QMap<int, QPair<int, int>>()));
}

// No two finds share a place: a longer one takes the place of every shorter
// one it overlaps, and one overlapping a find as long or longer is dropped.
TEST_F(SmileSetTest, ALongerFindReplacesEveryShorterOverlappingOne)
{
    using Finds = QMap<int, QPair<int, int>>;
    // The last case is the subtle one. In "abcdef", "bcd" at 1 is longer than "ab" at 0 but
    // shorter than "cdef" at 2. It has to be dropped because of "cdef" without first pushing out
    // "ab", which overlaps no remaining find.
    struct Case
    {
        char const* name;
        QByteArray lines;
        QString text;
        Finds expected;
    } const cases[] = {
        { "one shorter", "ab\t\tab\nabc\t\tabc\nbc\t\tbc\n", "abc", { { 0, { 3, 1 } } } },
        { "two shorter", "ab\t\tab\ncd\t\tcd\nabcd\t\tabcd\n", "abcd", { { 0, { 4, 2 } } } },
        { "shorter either side", "xa\t\txa\ncy\t\tcy\nabc\t\tabc\n", "xabcy", { { 1, { 3, 2 } } } },
        { "a longer one beyond", "ab\t\tab\ncdef\t\tcdef\nbcd\t\tbcd\n", "abcdef",
            { { 0, { 2, 0 } }, { 2, { 4, 1 } } } },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        CSmileSet set(recorder());
        // The case name doubles as the folder name, so it has to be unique within the table.
        set.load(makeSet(c.name, c.lines, 3));
        EXPECT_EQ(finds(set, c.text), c.expected);
    }
}

TEST_F(SmileSetTest, ACodeOnTwoLinesAnswersTheLaterPicture)
{
    CSmileSet set(recorder());
    set.load(makeSet("twice", "x\t:)\n:)\ty\n", 2));
    EXPECT_EQ(set.smile(":)"), set.smileById(1));
    // The name is not simply the first code of a line: this one starts with "x". It also stays
    // ":)" although looking up that code now leads to the other picture.
    EXPECT_EQ(set.smileName(0), ":)");
    EXPECT_EQ(set.smileName(1), ":)");
}

TEST_F(SmileSetTest, ReportsMissingPicturesInOneBox)
{
    CSmileSet set(recorder());
    set.load(makeSet("missing", "a\nb\nc\nd\ne\nf\ng\n", 0));
    EXPECT_EQ(set.count(), 7);
    // Seven pictures are missing, but the user sees one box naming the first five followed by
    // "...". The smiles without pictures still count.
    ASSERT_EQ(m_boxes.size(), 1);
    EXPECT_EQ(m_boxes.at(0).first, "Ошибка в формате смайлов");
    EXPECT_TRUE(m_boxes.at(0).second.startsWith("Formats: "));
    EXPECT_TRUE(m_boxes.at(0).second.endsWith("\n\na\nb\nc\nd\ne\n...")) << m_boxes.at(0).second.toStdString();
}

TEST_F(SmileSetTest, ReportsABrokenPictureWithItsPath)
{
    CSmileSet set(recorder());
    QString const folder = makeSet("broken", "a\n", 0);
    writeFile(folder + "/001.gif", "not a gif");
    set.load(folder);
    ASSERT_EQ(m_boxes.size(), 1);
    // A picture that exists but cannot be read is listed with its path, unlike a missing one,
    // which is listed by its code alone.
    EXPECT_TRUE(m_boxes.at(0).second.endsWith("\n\na " + folder + QDir::separator() + "001.gif"));
    EXPECT_EQ(set.count(), 1);
}

TEST_F(SmileSetTest, AnUnreadableFolderLeavesTheSetEmpty)
{
    CSmileSet set(recorder());
    set.load(m_root.path() + "/nosuch");
    EXPECT_TRUE(set.isEmpty());
    // This is the value of a default QSize, which Qt treats as invalid, not as a size of zero.
    EXPECT_EQ(set.maximumSize(), QSize(-1, -1));
    EXPECT_EQ(set.smile(":)"), nullptr);
    ASSERT_EQ(m_boxes.size(), 1);
    EXPECT_EQ(m_boxes.at(0),
        qMakePair(
            QString("Ошибка"), "Не удалось загрузить набор смайлов из директории:\n" + m_root.path() + "/nosuch"));
}

TEST_F(SmileSetTest, SavesOneCodeAndThePatternsPerSmile)
{
    CSmileSet set(recorder());
    set.load(makeSet("save", ":)\t:-)\n;)\t\t;\\)\t;-\\)\n", 2));
    QString const path = m_root.path() + "/saved.txt";
    set.saveFile(path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // One code per smile is written. The first line had no patterns, so its codes are escaped and
    // joined with "|", which keeps ":-)" findable after a reload. Existing patterns are written
    // back as they were, separated by a tab.
    EXPECT_EQ(QString::fromUtf8(file.readAll()), ":)\t\t:\\)|:-\\)\n;)\t\t;\\)\t;-\\)\n");

    // The folder does not exist, so opening the file fails. The count of one box below also shows
    // that the successful save reported nothing.
    set.saveFile(m_root.path() + "/nosuch/saved.txt");
    ASSERT_EQ(m_boxes.size(), 1);
    EXPECT_EQ(m_boxes.at(0).first, "Error");
}

TEST_F(SmileSetTest, ListsTheSetFolders)
{
    // The entry for no smiles comes first even when the root holds no folder at all.
    EXPECT_EQ(CSmileSet::getSmileGroups(m_root.path()), QStringList { "Без смайлов" });
    QDir(m_root.path()).mkdir("beta");
    QDir(m_root.path()).mkdir("Alpha");
    writeFile(m_root.path() + "/file", "x");
    EXPECT_EQ(CSmileSet::getSmileGroups(m_root.path()), (QStringList { "Без смайлов", "Alpha", "beta" }));
}
