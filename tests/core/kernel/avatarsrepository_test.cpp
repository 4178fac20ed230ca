/*
 * Checks how the avatar repository turns picture bytes into files, refuses bytes it cannot accept
 * and counts the uses of a stored name. A test starts with its own KernelWorld, saves bytes, and
 * compares the returned AvatarId with the entries in avatarsPath(), the use counts and the
 * recorded warnings. The log records are reached through a global function, so the fixture empties
 * them before a test begins.
 */
#include "avatarsrepository.h"
#include "fakes/kernel_world.h"
#include "fakes/test_persons.h"
#include "support/png_chunks.h"
#include "support/qt_printers.h"
#include "support/recording_sink.h"
#include "support/solid_picture.h"

#include <weftline/logger/levels.h>
#include <zyl/paths/picturereader.h>
#include <zyl/protocol/protocolproperties.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>

namespace {

QByteArray png(QColor const& a_colour)
{
    return pngBytes(solidPicture(2, a_colour));
}

class AvatarsRepositoryTest : public ::testing::Test
{
protected:
    // Runs after the members are built, so whatever building the world logged is dropped too, and
    // a later take() returns only what the test itself caused.
    void SetUp() override { logRecords().take(); }

    QStringList storedFiles() const
    {
        // Folders and hidden entries are listed as well, so a leftover temporary file or a folder
        // in the place of a picture shows up in a comparison.
        return QDir(world.avatarsPath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }

    KernelWorld world;
    // Must stay below world: its initialiser reads world.zylAccount, and members are built in the
    // order they are declared.
    std::shared_ptr<NKernel::CAvatarsRepository> avatars = world.zylAccount->_avatars();
};

TEST_F(AvatarsRepositoryTest, OnePictureIsOneFileNamedByItsDigest)
{
    QByteArray const picture = png(Qt::red);
    NKernel::AvatarId const first = avatars->save(picture);
    NKernel::AvatarId const second = avatars->save(picture);

    // The name is 32 lower-case hex digits and nothing else; with both ends anchored, an extension
    // or a folder in the name would fail the match.
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{32}$").match(first.id).hasMatch()) << first.id.toStdString();
    EXPECT_EQ(first.id, second.id);
    EXPECT_EQ(avatars, first.repository);
    // Saving equal bytes twice gives one file but two handles, and each handle holds a use, so the
    // count is 2 while first and second live.
    EXPECT_EQ(2, avatars->useCount(first.id));
    EXPECT_EQ(QStringList { first.id }, storedFiles());
    // The name follows the folder with no separator added, so avatarsPath() has to end with one.
    EXPECT_EQ(world.avatarsPath() + first.id, avatars->path(first.id));

    QFile stored(avatars->path(first.id));
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_EQ(paths::freshPng(picture), stored.readAll());
}

// What is stored is the judged picture, not the bytes it came in: none of
// the crafted file's compressed texts and colour profile, which every
// reader of the file but the judge would inflate, nor its other chunks.
TEST_F(AvatarsRepositoryTest, APictureIsStoredAsItsPixelsWrittenAnew)
{
    QFile crafted(QStringLiteral(ZYL_OUTSIDE_PICTURES "/compressed_texts.png"));
    ASSERT_TRUE(crafted.open(QIODevice::ReadOnly));
    QByteArray const bytes = crafted.readAll();
    // Guards the sample: if the input had no compressed text chunk, its absence from the stored
    // file would prove nothing.
    ASSERT_TRUE(pngChunks::types(bytes).contains("zTXt"));

    NKernel::AvatarId const id = avatars->save(bytes);
    ASSERT_FALSE(id.id.isEmpty());
    EXPECT_EQ(avatars->hash(bytes), id.id) << "named by the bytes it came in";
    QFile stored(avatars->path(id.id));
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    QByteArray const written = stored.readAll();
    EXPECT_EQ(paths::freshPng(bytes), written);
    EXPECT_EQ((QList<QByteArray> { "IHDR", "IDAT", "IEND" }), pngChunks::types(written));
    QImage const read = QImage::fromData(written);
    EXPECT_TRUE(read.textKeys().isEmpty());
    // Comparing QImages also compares their formats, so both sides are converted first; what
    // remains is a comparison of colours, without alpha.
    EXPECT_EQ(paths::readOutsidePicture(bytes).convertToFormat(QImage::Format_RGB32),
        read.convertToFormat(QImage::Format_RGB32));
}

TEST_F(AvatarsRepositoryTest, BytesThatAreNoPictureStoreNothing)
{
    for (QByteArray const& bytes : { QByteArray(), QByteArray("no picture at all") }) {
        SCOPED_TRACE(bytes.constData());
        NKernel::AvatarId const id = avatars->save(bytes);
        EXPECT_TRUE(id.id.isEmpty());
        EXPECT_FALSE(id.repository);
        // One warning in each round: take() hands the records over and removes them, so the second
        // round does not see the warning of the first.
        EXPECT_EQ(std::vector<std::wstring> { L"Аватарка не являетяся поддерживаемым форматом картинки" },
            logRecords().take(mlog::LL_WARN));
    }
    EXPECT_TRUE(storedFiles().isEmpty());
}

// One bit a pixel keeps the pictures small here; the header's size alone
// decides, whatever the picture would take once decoded.
TEST_F(AvatarsRepositoryTest, PicturesPastTheBoundAreRefusedByTheirHeader)
{
    struct Case
    {
        QSize size;
        bool stored;
    };
    // Each side is bounded on its own, not the area: 2049x16 is 32,784 pixels, far fewer than the
    // 4,194,304 of the accepted 2048x2048, and is still refused. The accepted case sits exactly on
    // the bound.
    for (Case const& c : { Case { { 2048, 2048 }, true }, Case { { 2049, 16 }, false }, Case { { 16, 2049 }, false },
             Case { { 12000, 12000 }, false } }) {
        SCOPED_TRACE(c.size.width());
        QImage image(c.size, QImage::Format_Mono);
        image.fill(1);
        NKernel::AvatarId const id = avatars->save(pngBytes(image));
        EXPECT_EQ(c.stored, !id.id.isEmpty());
        std::vector<std::wstring> const warnings = logRecords().take(mlog::LL_WARN);
        // A picture past the bound leaves two warnings, where bytes that are no picture leave one;
        // a stored picture leaves none.
        EXPECT_EQ(c.stored ? 0u : 2u, warnings.size());
    }
    // Only the 2048x2048 case left a file. Its handle ended with its round of the loop, so a file
    // outlives its last use.
    EXPECT_EQ(1, storedFiles().size());
}

// Headers that tell less than the decoder takes: a GIF whose size scan
// says 1x1 and whose decoder allocates 576,000,000 bytes for its screen, an
// ICO whose directory says 256x256 and that embeds a 4000x4000 PNG (64 MB).
TEST_F(AvatarsRepositoryTest, PicturesThatDecodePastTheBoundAreRefused)
{
    for (char const* repro : { "huge_screen.gif", "embedded_png.ico" }) {
        SCOPED_TRACE(repro);
        QFile file(QStringLiteral(ZYL_OUTSIDE_PICTURES "/") + repro);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(avatars->save(file.readAll()).id.isEmpty());
    }
    EXPECT_TRUE(storedFiles().isEmpty());
}

TEST_F(AvatarsRepositoryTest, AFailedWriteLeavesNoPartialFile)
{
    QByteArray const picture = png(Qt::blue);
    QString const name = avatars->hash(picture);
    // A folder where the file must go: the rename at the end fails.
    ASSERT_TRUE(QDir().mkpath(world.avatarsPath() + name));

    NKernel::AvatarId const id = avatars->save(picture);
    EXPECT_TRUE(id.id.isEmpty());
    std::vector<std::wstring> const warnings = logRecords().take(mlog::LL_WARN);
    ASSERT_EQ(1u, warnings.size());
    // A position of 0 means the warning starts with this text; what comes after the colon is left
    // open.
    EXPECT_EQ(0u, warnings.front().find(L"Не удалось записать аватрку:"));
    // The folder made above is the sole entry, so a temporary file left behind by the failed
    // rename would appear as a second one.
    EXPECT_EQ(QStringList { name }, storedFiles());
    EXPECT_TRUE(QFileInfo(world.avatarsPath() + name).isDir());
}

TEST_F(AvatarsRepositoryTest, HandlesCountTheirUses)
{
    NKernel::AvatarId unused;
    unused.id = "never";
    avatars->unuse(&unused);
    // The count is not held at zero: an unuse() without a use() takes it to -1, and the next use()
    // brings it back to 0.
    EXPECT_EQ(-1, avatars->useCount("never"));
    avatars->use(&unused);
    EXPECT_EQ(0, avatars->useCount("never"));

    {
        // The constructor and the copy each add a use, so "a" stands at 2. The assignment gives
        // back one use of "a" and takes one of "b", and the temporary's own use ends with the
        // statement, which leaves 1 and 1. Leaving the block returns both to 0.
        NKernel::AvatarId const held("a", avatars);
        NKernel::AvatarId copy = held;
        EXPECT_EQ(2, avatars->useCount("a"));
        copy = NKernel::AvatarId("b", avatars);
        EXPECT_EQ(1, avatars->useCount("a"));
        EXPECT_EQ(1, avatars->useCount("b"));
    }
    EXPECT_EQ(0, avatars->useCount("a"));
    EXPECT_EQ(0, avatars->useCount("b"));
}

TEST_F(AvatarsRepositoryTest, PersonsShowStoredPicturesAndKeepOneUseEach)
{
    Ptr<CTestTalker> const talker = _new_ptr(new CTestTalker("1", avatars));
    QByteArray const picture = png(Qt::green);
    // The network's own hash "k" does not become the name: the talker's avatar is the digest of
    // the icon's bytes, the same as save() would give.
    talker->updateProtocolInfo({ { PROPERTIES::IconHash, "k" }, { PROPERTIES::Icon, picture } });
    QString const name = avatars->hash(picture);
    EXPECT_EQ(name, talker->avatar());
    EXPECT_EQ(1, avatars->useCount(name));
    EXPECT_EQ(2, talker->record.personalInfo);

    // Setting the name already shown must leave the count at 1; a use added without the old one
    // given back would make it 2.
    talker->_setAvatar(name);
    EXPECT_EQ(1, avatars->useCount(name));
    talker->_setAvatar("");
    EXPECT_EQ(0, avatars->useCount(name));
    EXPECT_EQ(QStringList { name }, storedFiles());
}

} // namespace
