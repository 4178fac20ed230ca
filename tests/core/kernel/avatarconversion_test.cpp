/*
 * Checks how a picture is made fit to be an avatar: at most 7168 bytes and 63 pixels a side,
 * either passed through untouched or turned into a JPEG. The helpers build pictures in memory,
 * encode them and pad them to an exact byte count, and converted results are decoded again to
 * learn their real format and size. Three tests run convertAvatart over tables of cases: pictures
 * that fit, pictures that need converting, and data that fails with a message. Two more look at
 * its parts, the table of target types and the limit check.
 */
#include "avatarconversion.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QRandomGenerator>

#include <memory>

namespace {

QString const kAvatarCaption = QStringLiteral("Моя аська");

QByteArray avatarEncoded(QImage const& a_image, char const* a_format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    a_image.save(&buffer, a_format);
    return bytes;
}

// A smooth picture compresses well; a noisy one hardly at all.
QImage avatarGradient(int a_width, int a_height)
{
    QImage image(a_width, a_height, QImage::Format_RGB32);
    for (int y = 0; y < a_height; ++y) {
        // Integer division keeps the channels below 255: at a width of 63 the last column gets 62
        // * 255 / 63 = 250.
        for (int x = 0; x < a_width; ++x)
            image.setPixel(x, y, qRgb(x * 255 / a_width, y * 255 / a_height, 128));
    }
    return image;
}

QImage avatarNoise(int a_width, int a_height)
{
    // The fixed seed gives the same noise on every run, so a result can be reproduced.
    QRandomGenerator random(7);
    QImage image(a_width, a_height, QImage::Format_RGB32);
    for (int y = 0; y < a_height; ++y) {
        for (int x = 0; x < a_width; ++x)
            image.setPixel(x, y, random.generate() | 0xff000000u);
    }
    return image;
}

// Qt has no GIF writer: a two-colour GIF written by hand, its LZW codes kept
// at three bits by a clear code before every pair of pixels, and a comment
// of the given length to make it as large as a test needs.
QByteArray avatarGif(int a_width, int a_height, int a_commentLength = 0)
{
    QByteArray gif("GIF89a");
    // GIF stores 16-bit numbers low byte first: 63 goes out as 3f 00.
    auto const word = [&gif](int a_value) {
        gif.append(char(a_value & 0xff));
        gif.append(char(a_value >> 8));
    };
    word(a_width);
    word(a_height);
    // The literals hold zero bytes, so their lengths are passed; otherwise append would stop at
    // the first zero. 0x80 announces a colour table of two entries, the six bytes that follow:
    // black and white.
    gif.append("\x80\x00\x00", 3);
    gif.append("\x00\x00\x00\xff\xff\xff", 6);
    if (a_commentLength > 0) {
        gif.append("\x21\xfe", 2);
        // A block's length is one byte, hence at most 255 bytes in each: 6000 make 23 full blocks
        // and one of 135. The zero after the loop ends the chain.
        for (int left = a_commentLength; left > 0; left -= 255) {
            int const block = qMin(left, 255);
            gif.append(char(block));
            gif.append(QByteArray(block, 'c'));
        }
        gif.append('\0');
    }
    gif.append('\x2c');
    word(0);
    word(0);
    word(a_width);
    word(a_height);
    gif.append('\0');
    gif.append('\x02');

    QByteArray codes;
    quint32 bits = 0;
    int bitCount = 0;
    // Packs the codes low bits first. The opening codes 4, 0, 1 give 4 + (1 << 6) = 0x44 as the
    // first byte, and the ninth bit waits in bits for the next code.
    auto const put = [&](int a_code) {
        bits |= quint32(a_code) << bitCount;
        bitCount += 3;
        while (bitCount >= 8) {
            codes.append(char(bits & 0xff));
            bits >>= 8;
            bitCount -= 8;
        }
    };
    int const pixels = a_width * a_height;
    for (int pixel = 0; pixel < pixels; ++pixel) {
        // Code 4 clears the decoder's table. After it the first pixel adds no entry and the second
        // adds number 6, so the table stays short of 8, where codes would grow to four bits.
        if (pixel % 2 == 0)
            put(4);
        put((pixel / a_width + pixel % a_width) % 2);
    }
    // Code 5 ends the data. At 63x63 there are 1985 clears, 3969 pixels and this one: 5955 codes
    // or 17865 bits, so one bit is left over and needs a byte of its own.
    put(5);
    if (bitCount > 0)
        codes.append(char(bits & 0xff));
    for (int from = 0; from < codes.size(); from += 255) {
        QByteArray const block = codes.mid(from, 255);
        gif.append(char(block.size()));
        gif.append(block);
    }
    gif.append('\0');
    gif.append('\x3b');
    return gif;
}

// Zeros after the end of a GIF or JPEG leave the picture readable, so its size can be set to the
// byte. This can only lengthen: a picture already larger than a_size comes back as it was.
QByteArray avatarPadded(QByteArray a_bytes, int a_size)
{
    a_bytes.append(QByteArray(a_size - a_bytes.size(), '\0'));
    return a_bytes;
}

// The format is asked for before reading, since a reader whose image has been read no longer
// reports one.
QImage avatarDecoded(QByteArray const& a_bytes, QByteArray* a_format)
{
    QBuffer buffer;
    buffer.setData(a_bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    *a_format = reader.format();
    return reader.read();
}

// The message of the error the conversion throws; empty when it converts.
QString avatarFailure(QByteArray const& a_data)
{
    try {
        NKernel::NAvatar::convertAvatart(a_data, kAvatarCaption);
    } catch (notification::CError* a_error) {
        // The error is thrown as a pointer, so whoever catches it must delete it; the message is
        // taken out before that happens.
        std::unique_ptr<notification::CError> const owned(a_error);
        return owned->message();
    }
    return QString();
}

TEST(AvatarConversionTest, PicturesThatFitAreSentByteForByte)
{
    QByteArray const smallJpeg = avatarEncoded(avatarGradient(63, 63), "jpeg");
    // Padding cannot shorten, so the JPEG has to start below the limit for its case to sit exactly
    // on it.
    ASSERT_LT(smallJpeg.size(), 7168);
    struct Case
    {
        char const* name;
        QByteArray picture;
    } const cases[] = {
        { "GIF of 63x63", avatarGif(63, 63) },
        { "GIF at the byte limit", avatarPadded(avatarGif(40, 20), 7168) },
        { "JPEG of 63x63 at the byte limit", avatarPadded(smallJpeg, 7168) },
    };
    for (Case const& item : cases) {
        SCOPED_TRACE(item.name);
        ASSERT_LE(item.picture.size(), 7168);
        EXPECT_EQ(item.picture, NKernel::NAvatar::convertAvatart(item.picture, kAvatarCaption));
    }
}

TEST(AvatarConversionTest, OtherPicturesBecomeJpegsWithinTheLimits)
{
    // The GIF's comment is what takes it over the limit: 2275 bytes without it, 8302 with it.
    struct Case
    {
        char const* name;
        QByteArray picture;
        // An invalid size leaves the exact result open, and just the limits are checked. For
        // 640x480 the width becomes 63 and the height 480 * 63 / 640 = 47.25, hence 47.
        QSize expectedSize;
    } const cases[] = {
        { "a smooth PNG, scaled to fit keeping its aspect", avatarEncoded(avatarGradient(640, 480), "png"),
            QSize(63, 47) },
        { "a noisy PNG", avatarEncoded(avatarNoise(640, 480), "png"), QSize() },
        { "a BMP", avatarEncoded(avatarNoise(100, 30), "bmp"), QSize() },
        { "a JPEG one byte over", avatarPadded(avatarEncoded(avatarGradient(63, 63), "jpeg"), 7169), QSize(63, 63) },
        { "a JPEG too wide", avatarEncoded(avatarGradient(64, 10), "jpeg"), QSize() },
        { "a GIF over the byte limit, for want of a GIF writer", avatarGif(63, 63, 6000), QSize(63, 63) },
    };
    for (Case const& item : cases) {
        SCOPED_TRACE(item.name);
        QByteArray const converted = NKernel::NAvatar::convertAvatart(item.picture, kAvatarCaption);
        EXPECT_NE(item.picture, converted);
        EXPECT_LE(converted.size(), 7168);
        QByteArray format;
        QImage const image = avatarDecoded(converted, &format);
        EXPECT_EQ("jpeg", format);
        EXPECT_LE(image.width(), 63);
        EXPECT_LE(image.height(), 63);
        if (item.expectedSize.isValid()) {
            EXPECT_EQ(item.expectedSize, image.size());
        }
    }
}

// Two failures are told apart: data that cannot be decoded, and a picture that decodes but whose
// type has no targets. Only the second message names the account.
TEST(AvatarConversionTest, PicturesThatCannotBeMadeFail)
{
    QString const notConverted
        = QStringLiteral("Переданное изображение не может быть отправлено установлено для аккаунта \"%1\"")
              .arg(kAvatarCaption);
    // Forty bytes of a PNG hold its signature and header, 33 bytes, but no pixels: the type is
    // recognisable and reading still fails.
    struct Case
    {
        char const* name;
        QByteArray data;
        QString message;
    } const cases[] = {
        { "no image", QByteArray("not a picture at all"),
            QStringLiteral("Переданное изображение не может быть прочитано") },
        { "no bytes", QByteArray(), QStringLiteral("Переданное изображение не может быть прочитано") },
        { "a truncated PNG", avatarEncoded(avatarGradient(20, 20), "png").left(40),
            QStringLiteral("Переданное изображение не может быть прочитано") },
        { "an XPM, which has no conversion", avatarEncoded(avatarGradient(8, 8), "xpm"), notConverted },
        { "a PPM, which has no conversion", avatarEncoded(avatarGradient(8, 8), "ppm"), notConverted },
    };
    for (Case const& item : cases) {
        SCOPED_TRACE(item.name);
        EXPECT_EQ(item.message, avatarFailure(item.data));
    }
}

TEST(AvatarConversionTest, TargetsAreTriedInTheOrderOfTheGivenType)
{
    // Each type is tried as itself first, so a JPEG stays a JPEG if it can; GIF and MNG try each
    // other next, before the common types.
    QHash<QString, QList<QString>> const table = NKernel::NAvatar::buildConverorTable();
    QList<QString> const base { "image/png", "image/jpeg", "image/gif", "image/bmp" };
    EXPECT_EQ(base, table.value("image/bmp"));
    EXPECT_EQ(base, table.value("image/png"));
    EXPECT_EQ((QList<QString> { "image/jpeg", "image/png", "image/gif", "image/bmp" }), table.value("image/jpeg"));
    EXPECT_EQ((QList<QString> { "image/gif", "image/mng", "image/png", "image/jpeg", "image/bmp" }),
        table.value("image/gif"));
    EXPECT_EQ((QList<QString> { "image/mng", "image/gif", "image/png", "image/jpeg", "image/bmp" }),
        table.value("image/mng"));
    // No other type has a list, so XPM and TIFF get a MIME name below but no targets.
    EXPECT_EQ(5, table.size());

    EXPECT_EQ("image/jpeg", NKernel::NAvatar::imageFormatMime("jpg"));
    EXPECT_EQ("image/x-xpixmap", NKernel::NAvatar::imageFormatMime("xpm"));
    EXPECT_EQ("image/tiff", NKernel::NAvatar::imageFormatMime("TIFF"));
    EXPECT_EQ(QString(), NKernel::NAvatar::imageFormatMime("webp"));
}

TEST(AvatarConversionTest, LimitsAreInclusiveAndOffAtZero)
{
    using NKernel::NAvatar::isGoodFormat;
    using NKernel::NAvatar::Limits;
    Limits const limits(7168, QSize(63, 63));
    EXPECT_TRUE(isGoodFormat(7168, QSize(63, 63), limits));
    EXPECT_FALSE(isGoodFormat(7169, QSize(63, 63), limits));
    EXPECT_FALSE(isGoodFormat(10, QSize(64, 1), limits));
    // A zero byte limit lifts that check: 1048576 bytes pass.
    EXPECT_TRUE(isGoodFormat(1 << 20, QSize(63, 63), Limits(0, QSize(63, 63))));
    // One zero side lifts the check of both: the height of 1000 passes although the limit still
    // says 63.
    EXPECT_TRUE(isGoodFormat(10, QSize(1000, 1000), Limits(7168, QSize(0, 63))));
}

} // namespace
