/*
 * Drives the avatar lookups of the path resolver against real files in a temporary home folder. A
 * test puts a picture, a crafted PNG or a blocking file where the resolver will look, asks for a
 * path by name or by talker, and compares the answer with the stored path or the default picture.
 * Answers by name are cached in the resolver, so a test that changes a file behind a name must
 * call resetAvatar before the change can show. Each test gets its own home folder and resolver, so
 * no cached answer passes from one test to the next.
 */
#include "fakes/fake_talkers.h"
#include "fakes/resolver_fixture.h"
#include "residentmemory.h"
#include "support/png_chunks.h"
#include <weftline/sequence/check_exception.h>
#include <zyl/paths/picturereader.h>

#include <QElapsedTimer>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QUrl>
#include <QtEndian>

#include <cstdio>
#include <functional>

#include <memory>
#include <stdexcept>

namespace {

class AvatarTest : public ResolverTest
{
protected:
    // The per-user path already ends with a separator, while this result does not, so callers add
    // "/" before a name.
    QString avatarsFolder() const { return m_home.zylPath() + "avatars"; }
    QString defaultAvatar() const { return m_prefix + "share/zyl/images/avatar1.png"; }

    // Returns void because ASSERT_TRUE needs that; a failed save ends this helper but not the test
    // that called it. The format is named since the avatar paths carry no extension to derive it
    // from.
    void writePicture(QString const& a_path)
    {
        QImage picture(4, 4, QImage::Format_RGB32);
        picture.fill(Qt::red);
        ASSERT_TRUE(picture.save(a_path, "PNG"));
    }

    // A regular file where the per-user avatar folder must go.
    void blockAvatarsFolder()
    {
        // The parent must exist before the blocker can be created in it. The file is closed when
        // the helper returns and stays behind, empty, under the folder's name.
        QDir().mkpath(m_home.zylPath());
        QFile blocker(avatarsFolder());
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }

    // Initialised after the base fixture is constructed, so HOME already points at the temporary
    // folder and m_prefix is set.
    Ptr<CImagePathResolver> m_resolver = makeResolver();
};

// The message of the check error a call throws; empty when it throws none.
template <class F> QString checkErrorOf(F&& a_call)
{
    try {
        a_call();
    } catch (CCheckException* a_error) {
        // The error is thrown as a pointer, so the catcher must free it. The message is copied
        // into the result before the owner deletes the error.
        std::unique_ptr<CCheckException> owned(a_error);
        return owned->message();
    }
    return QString();
}

TEST_F(AvatarTest, EmptyNameIsTheDefaultAvatarAndTouchesNothing)
{
    EXPECT_EQ(defaultAvatar(), m_resolver->avatar(QString(), true));
    EXPECT_EQ(defaultAvatar(), m_resolver->avatar(QString(), false));
    // Even the call that asks for a check leaves the folder unmade when the name is empty; the
    // next test shows that a non-empty name creates it.
    EXPECT_FALSE(QDir(avatarsFolder()).exists());
}

TEST_F(AvatarTest, CheckedNameWithoutPictureStaysDefaultUntilForgotten)
{
    QString const path = avatarsFolder() + "/pic";
    EXPECT_EQ(defaultAvatar(), m_resolver->avatar("pic", true));
    EXPECT_TRUE(QDir(avatarsFolder()).exists());

    // The folder exists by now because the first checked call made it. The default answer is
    // already cached, so the new picture goes unnoticed until the name is reset.
    writePicture(path);
    EXPECT_EQ(defaultAvatar(), m_resolver->avatar("pic", true)) << "the cached answer is used";
    m_resolver->resetAvatar("pic");
    EXPECT_EQ(path, m_resolver->avatar("pic", true));

    // A found picture is cached just as the default is: the path is still returned after its file
    // has gone.
    QFile::remove(path);
    EXPECT_EQ(path, m_resolver->avatar("pic", true)) << "no second image test";
}

// A file kept before pictures were bounded by what they decode to is shown
// as the default, not decoded.
TEST_F(AvatarTest, AStoredPicturePastTheBoundIsShownAsTheDefault)
{
    for (char const* repro : { "huge_screen.gif", "embedded_png.ico" }) {
        SCOPED_TRACE(repro);
        QDir().mkpath(avatarsFolder());
        // QFile::copy does not overwrite, so the picture of the previous round has to go first.
        QFile::remove(avatarsFolder() + "/pic");
        ASSERT_TRUE(QFile::copy(QStringLiteral(ZYL_OUTSIDE_PICTURES "/") + repro, avatarsFolder() + "/pic"));
        // Without this the second round would be answered from the default cached in the first,
        // and its file would not be looked at.
        m_resolver->resetAvatar("pic");
        EXPECT_EQ(defaultAvatar(), m_resolver->avatar("pic", true));
    }
}

// A file an older version stored as it came is judged at its first read and
// written anew as what the judge passed, so that each reader that shows it
// reads the judged pixels and none of the texts and colour profile the
// judge never inflates.
TEST_F(AvatarTest, AnAvatarStoredAsItCameIsRewrittenAsJudgedAtItsFirstRead)
{
    QFile crafted(QStringLiteral(ZYL_OUTSIDE_PICTURES "/compressed_texts.png"));
    ASSERT_TRUE(crafted.open(QIODevice::ReadOnly));
    QByteArray const original = crafted.readAll();
    QString const stored = avatarsFolder() + "/pic";
    QDir().mkpath(avatarsFolder());
    ASSERT_TRUE(QFile::copy(crafted.fileName(), stored));

    QString const path = m_resolver->avatar("pic", true);
    ASSERT_EQ(stored, path);
    QFile rewritten(path);
    ASSERT_TRUE(rewritten.open(QIODevice::ReadOnly));
    QByteArray const bytes = rewritten.readAll();
    // The stored file is rewritten in place: the path is unchanged, but the bytes equal what
    // freshPng makes of the original.
    EXPECT_EQ(paths::freshPng(original), bytes);
    for (QByteArray const& type : pngChunks::types(bytes))
        EXPECT_FALSE(type == "zTXt" || type == "iTXt" || type == "iCCP" || type == "tEXt") << type.constData();

    struct Reader
    {
        char const* shows;
        std::function<QImage(QString const&)> read;
    };
    Reader const readers[] = {
        { "the list and the chat tabs", [](QString const& a_path) { return paths::readPicture(a_path); } },
        { "the account page", [](QString const& a_path) { return QPixmap(a_path).toImage(); } },
        { "the contact's properties", [](QString const& a_path) { return QIcon(a_path).pixmap(16, 12).toImage(); } },
        { "the pop-up's document and the chat page",
            [](QString const& a_path) { return QImage(QUrl::fromLocalFile(a_path).toLocalFile()); } },
    };
    // QImage equality takes the pixel format into account, and the readers may return different
    // ones, so both sides are brought to RGB32 before they are compared.
    QImage const judged = paths::readOutsidePicture(original).convertToFormat(QImage::Format_RGB32);
    for (Reader const& reader : readers) {
        SCOPED_TRACE(reader.shows);
        QImage const shown = reader.read(path);
        EXPECT_EQ(judged, shown.convertToFormat(QImage::Format_RGB32));
        EXPECT_TRUE(shown.textKeys().isEmpty());
    }
}

// An animated PNG an older version stored as it came: the judge decodes
// its first frame alone, while a reader that animates (the chat page's
// engine) decodes every frame it holds, of as many as the file claims.
// Only the judged frame may be left in the store.
TEST_F(AvatarTest, AnAnimatedPngStoredAsItCameKeepsOnlyTheJudgedFrame)
{
    constexpr quint32 kEdge = 64;
    constexpr quint32 kFrames = 50;
    // PNG stores its integers with the most significant byte first, whatever the byte order of the
    // machine.
    auto const u32 = [](quint32 a_value) {
        QByteArray bytes(4, '\0');
        qToBigEndian(a_value, bytes.data());
        return bytes;
    };
    // A PNG row starts with a filter byte, here 0 for none, followed by its pixels at four bytes
    // each: 1 + 64 * 4 = 257 bytes, 64 times over.
    QByteArray rows;
    for (quint32 y = 0; y < kEdge; ++y)
        rows += QByteArray(1, '\0') + QByteArray(int(kEdge * 4), '\x7f');
    QByteArray const pixels = pngChunks::deflated(rows);
    // The literal holds zero bytes, at which a QByteArray built without a length would end, so the
    // length is given.
    QByteArray const header = u32(kEdge) + u32(kEdge) + QByteArray("\x08\x06\x00\x00\x00", 5);
    // Each frame covers the whole 64x64 picture at offset 0,0, so the same compressed pixels serve
    // all frames.
    auto const frameControl = [&](quint32 a_sequence) {
        return u32(a_sequence) + u32(kEdge) + u32(kEdge) + u32(0) + u32(0) + QByteArray("\x00\x00\x00\x01\x00\x00", 6);
    };
    QByteArray png = QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunks::chunk("IHDR", header)
        + pngChunks::chunk("acTL", u32(kFrames) + u32(0)) + pngChunks::chunk("fcTL", frameControl(0))
        + pngChunks::chunk("IDAT", pixels);
    // Frame controls and frame data share one running number. The control before IDAT used 0, so
    // frame 1 takes 1 and 2, and the last frame, 49, takes 97 and 98.
    quint32 sequence = 1;
    for (quint32 frame = 1; frame < kFrames; ++frame) {
        png += pngChunks::chunk("fcTL", frameControl(sequence++));
        png += pngChunks::chunk("fdAT", u32(sequence++) + pixels);
    }
    png += pngChunks::chunk("IEND", {});
    ASSERT_FALSE(paths::readOutsidePicture(png).isNull()) << "the judge passes its first frame";

    QDir().mkpath(avatarsFolder());
    QString const stored = avatarsFolder() + "/anim";
    QFile file(stored);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(png.size(), file.write(png));
    // Closing writes out what QFile still buffers; the resolver opens the file by its path and
    // must find it complete.
    file.close();

    QString const path = m_resolver->avatar("anim", true);
    ASSERT_EQ(stored, path);
    QFile shown(path);
    ASSERT_TRUE(shown.open(QIODevice::ReadOnly));
    QList<QByteArray> const types = pngChunks::types(shown.readAll());
    for (char const* const animation : { "acTL", "fcTL", "fdAT" })
        EXPECT_FALSE(types.contains(animation)) << animation;
}

// A 54 kB avatar of compressed texts an older version stored costs, shown,
// what its one pixel does; each reader of the raw file inflated every text.
TEST_F(AvatarTest, ACraftedStoredAvatarShownCostsNoMoreThanItsPixels)
{
    QByteArray const bomb = pngChunks::textBomb(7, 7900000);
    // Keeps the file itself small, so that a large growth below could only come from what its
    // texts inflate to.
    ASSERT_LT(bomb.size(), 60000);
    QDir().mkpath(avatarsFolder());
    QFile file(avatarsFolder() + "/bomb");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bomb);
    file.close();

    // A peak does not fall again, so the difference counts only memory used beyond the highest
    // point reached before this line.
    long const before = peakResidentKb();
    // The resolver has to come first: it leaves the judged picture in the store, and the three
    // readers after it open that one.
    QString const path = m_resolver->avatar("bomb", true);
    QImage const listed = paths::readPicture(path);
    QPixmap const page(path);
    QPixmap const properties = QIcon(path).pixmap(1, 1);
    long const grown = peakResidentKb() - before;
    std::printf("peak resident growth %ld kB\n", grown);
    RecordProperty("peak_growth_kb", int(grown));
    // The sizes show that the readers did decode the picture; a failed load would also cost little
    // memory.
    EXPECT_EQ(QSize(1, 1), listed.size());
    EXPECT_EQ(QSize(1, 1), page.size());
    EXPECT_LT(grown, 16 * 1024);
}

TEST_F(AvatarTest, UncheckedNameIsThePlainPathAndReplacesTheCachedAnswer)
{
    EXPECT_EQ(defaultAvatar(), m_resolver->avatar("pic", true));
    // An unchecked call returns the path although no such file exists, and puts it in the cache
    // over the default. The checked call after it therefore gets the path without a test of the
    // file.
    EXPECT_EQ(avatarsFolder() + "/pic", m_resolver->avatar("pic", false));
    EXPECT_EQ(avatarsFolder() + "/pic", m_resolver->avatar("pic", true));
}

// Both kinds of slash become "_", so "../../etc/passwd" turns into the single file name
// ".._.._etc_passwd", while "?", "*" and ":" are kept. "." and ".." contain no slash to replace
// and would name a folder, so they give the default. The names are asked for unchecked, since none
// of the files exist.
TEST_F(AvatarTest, NamesStayInsideTheAvatarFolder)
{
    struct Case
    {
        QString name;
        QString expected;
    };
    Case const cases[] = {
        { "a?b*c:d", avatarsFolder() + "/a?b*c:d" },
        { "../../etc/passwd", avatarsFolder() + "/.._.._etc_passwd" },
        { "a\\b", avatarsFolder() + "/a_b" },
        { "..", defaultAvatar() },
        { ".", defaultAvatar() },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(c.expected, m_resolver->avatar(c.name, false));
    }
}

TEST_F(AvatarTest, TalkerAvatarsLieInTheFolderOfTheirAccount)
{
    Ptr<IAccount> const account = _new_ptr<IAccount>(new CFakeAccount("icq://1*2", "1*2"));
    Ptr<ITalker> const contact = _new_ptr<ITalker>(new CFakeContact("a/b?c\\d:e", account));
    QString const folder = avatarsFolder() + "/icq:__1_2";

    EXPECT_EQ(folder + "/a_b_c_d:e", m_resolver->avatarPath(contact));
    EXPECT_TRUE(QDir(folder).exists());
    EXPECT_EQ(folder + "/1_2", m_resolver->avatarPath(account));
}

// For talkers a name of dots is not swapped for the default; each dot becomes "_", so id ".."
// gives the folder "__" and uin "." the file "_".
TEST_F(AvatarTest, DotNamesFromTheNetworkCannotNameAFolder)
{
    Ptr<IAccount> const account = _new_ptr<IAccount>(new CFakeAccount("..", "."));
    EXPECT_EQ(avatarsFolder() + "/__/_", m_resolver->avatarPath(account));
    Ptr<ITalker> const contact = _new_ptr<ITalker>(new CFakeContact("..", account));
    EXPECT_EQ(avatarsFolder() + "/__/__", m_resolver->avatarPath(contact));
}

TEST_F(AvatarTest, TalkersOfOtherKindsFailTheirAssertion)
{
    struct Case
    {
        Ptr<ITalker> talker;
        char const* assertion;
    };
    Case const cases[] = {
        { _new_ptr<ITalker>(new CFakeContact("1", Ptr<IAccount>())), "assert \"account\"" },
        { _new_ptr<ITalker>(new CFakeTalker), "assert \"can't cast object in check cast\"" },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.assertion);
        try {
            m_resolver->avatarPath(c.talker);
            // Does not end the test, so the remaining case still runs.
            ADD_FAILURE() << "no assertion";
        } catch (std::runtime_error const* a_error) {
            std::unique_ptr<std::runtime_error const> owned(a_error);
            // Position 0 means that the message begins with the assertion; what follows it is left
            // open.
            EXPECT_EQ(0u, std::string(owned->what()).find(c.assertion)) << owned->what();
        }
    }
}

TEST_F(AvatarTest, FolderThatCannotBeMadeRaisesTheCheckErrorAndKeepsTheCache)
{
    EXPECT_EQ(defaultAvatar(), m_resolver->avatar("pic", true));
    // The first call created the folder, and it must be removed before a file can take its name.
    QDir(avatarsFolder()).removeRecursively();
    blockAvatarsFolder();

    EXPECT_EQ(
        "Невозможно создать директорию " + avatarsFolder(), checkErrorOf([&] { m_resolver->avatar("other", true); }));
    // The failed call for "other" leaves the cache as it was, and a cached name is answered
    // without needing the folder.
    EXPECT_EQ(defaultAvatar(), m_resolver->avatar("pic", true)) << "the earlier entry stays";

    Ptr<IAccount> const account = _new_ptr<IAccount>(new CFakeAccount("icq://1", "1"));
    EXPECT_EQ("Невозможно создать директорию " + avatarsFolder() + "/icq:__1",
        checkErrorOf([&] { m_resolver->avatarPath(account); }));
}

} // namespace

// A 1x1 PNG an older version stored, its image data followed in the same
// stream by half a megabyte that inflates a thousandfold: libpng inflates
// what follows the rows to its end at each decode, so that every reader
// that shows it spends seconds on it. The judge refuses it before any
// decode, and the default picture is shown instead.
TEST_F(AvatarTest, AStoredPngWhoseImageDataInflatesPastItsRowsIsRefused)
{
    auto const u32 = [](quint32 a_value) {
        QByteArray bytes(4, '\0');
        qToBigEndian(a_value, bytes.data());
        return bytes;
    };
    // The single row takes 4 bytes, a filter byte and three colour bytes; the 512 MiB of zeros
    // behind it are surplus that the picture's size does not call for.
    QByteArray const rows = QByteArray("\x00\xff\x00\x00", 4) + QByteArray(512 * 1024 * 1024, '\0');
    QByteArray const header = u32(1) + u32(1) + QByteArray("\x08\x02\x00\x00\x00", 5);
    QByteArray const png = QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunks::chunk("IHDR", header)
        + pngChunks::chunk("IDAT", pngChunks::deflated(rows)) + pngChunks::chunk("IEND", {});
    // The file stays under the byte limit, so its refusal cannot be put down to its length.
    ASSERT_LT(png.size(), paths::kOutsidePictureBytes);

    QDir().mkpath(avatarsFolder());
    QString const stored = avatarsFolder() + "/inflating";
    QFile file(stored);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(png.size(), file.write(png));
    file.close();

    QElapsedTimer clock;
    clock.start();
    QString const path = m_resolver->avatar("inflating", true);
    // The time is printed for information only; no expectation depends on it, so a slow machine
    // cannot fail the test.
    std::printf("%d bytes judged in %lld ms\n", int(png.size()), static_cast<long long>(clock.elapsed()));
    EXPECT_EQ(defaultAvatar(), path);
    EXPECT_TRUE(paths::readOutsidePicture(png).isNull());
    EXPECT_TRUE(paths::freshPng(png).isEmpty());
    EXPECT_EQ(png.size(), QFileInfo(stored).size()) << "the refused file is left as it was";

    // The same rows with nothing behind them pass.
    QByteArray const exact = QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunks::chunk("IHDR", header)
        + pngChunks::chunk("IDAT", pngChunks::deflated(rows.left(4))) + pngChunks::chunk("IEND", {});
    EXPECT_EQ(QSize(1, 1), paths::readOutsidePicture(exact).size());
}
