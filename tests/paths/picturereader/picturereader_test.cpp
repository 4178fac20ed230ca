#include <zyl/paths/picturereader.h>

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QIcon>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>

namespace {

// Left half red, right half blue, so that a wrong decode shows in the pixels.
QByteArray encoded(char const* a_format)
{
    QImage image(12, 8, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QPainter(&image).fillRect(0, 0, 6, 8, Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, a_format)) << a_format;
    return bytes;
}

struct PictureReader : testing::Test
{
    QTemporaryDir folder;

    QString file(QString const& a_name, QByteArray const& a_bytes)
    {
        QString const path = folder.filePath(a_name);
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(a_bytes);
        return path;
    }
};

// Qt writes no GIF: a black and white 2 x 1 one.
QByteArray const kGif = QByteArrayLiteral("GIF89a\x02\x00\x01\x00\x80\x00\x00\x00\x00\x00\xff\xff\xff"
                                          "\x2c\x00\x00\x00\x00\x02\x00\x01\x00\x00\x02\x02\x44\x0a\x00\x3b");

struct Case
{
    char const* qtFormat;
    QByteArray bytes;
    QByteArray magicFormat;
    // A suffix of another format: the content decides.
    char const* misnamed;
};

} // namespace

TEST_F(PictureReader, eachMagicNamesItsFormatAndReadsAsQtDetectionDoes)
{
    Case const cases[] {
        { "png", encoded("png"), "png", "x.gif" },
        { "jpeg", encoded("jpeg"), "jpeg", "x.png" },
        { "gif", kGif, "gif", "x.jpg" },
        { "bmp", encoded("bmp"), "bmp", "x.png" },
        // No magic of its own: Qt's detection reads it.
        { "ppm", encoded("ppm"), "", "x.bmp" },
    };
    for (Case const& item : cases) {
        SCOPED_TRACE(item.qtFormat);
        QByteArray const& bytes = item.bytes;
        EXPECT_EQ(item.magicFormat, paths::pictureFormatByMagic(bytes));
        QBuffer device;
        device.setData(bytes);
        device.open(QIODevice::ReadOnly);
        EXPECT_EQ(QByteArray(item.qtFormat), paths::pictureFormat(&device));
        EXPECT_EQ(0, device.pos());

        QImage const detected = QImage::fromData(bytes);
        ASSERT_FALSE(detected.isNull());
        for (QString const& name :
            QStringList { QStringLiteral("x.") + QLatin1String(item.qtFormat), QLatin1String(item.misnamed) }) {
            QImage const read = paths::readPicture(file(name, bytes));
            EXPECT_EQ(detected.format(), read.format()) << name.toStdString();
            EXPECT_EQ(detected, read) << name.toStdString();
        }
    }
    EXPECT_EQ("gif", paths::pictureFormatByMagic(QByteArrayLiteral("GIF87a")));
}

TEST_F(PictureReader, aReaderIsToldTheFormatOnlyWhenTheMagicNamesOne)
{
    QBuffer png;
    png.setData(encoded("png"));
    png.open(QIODevice::ReadOnly);
    QImageReader named(&png);
    paths::nameFormatByContent(named);
    EXPECT_EQ("png", named.format());
    EXPECT_FALSE(named.autoDetectImageFormat());
    EXPECT_EQ(QSize(12, 8), named.size());

    QBuffer ppm;
    ppm.setData(encoded("ppm"));
    ppm.open(QIODevice::ReadOnly);
    QImageReader detecting(&ppm);
    paths::nameFormatByContent(detecting);
    EXPECT_TRUE(detecting.autoDetectImageFormat());
    EXPECT_FALSE(detecting.read().isNull());

    QBuffer closed;
    QImageReader unopened(&closed);
    paths::nameFormatByContent(unopened);
    EXPECT_TRUE(unopened.autoDetectImageFormat());
}

TEST_F(PictureReader, shortUnknownAndBrokenInputReadsAsNone)
{
    for (QByteArray const& head : { QByteArray(), QByteArrayLiteral("B"), QByteArrayLiteral("\x89PNG"),
             QByteArrayLiteral("\xff\xd8"), QByteArrayLiteral("GIF8"), QByteArrayLiteral("hello") }) {
        SCOPED_TRACE(head.toHex().toStdString());
        EXPECT_TRUE(paths::pictureFormatByMagic(head).isEmpty());
        EXPECT_TRUE(paths::readPicture(file(QStringLiteral("short.png"), head)).isNull());
    }
    QByteArray const png = encoded("png");
    EXPECT_TRUE(paths::readPicture(file(QStringLiteral("cut.png"), png.left(png.size() / 2))).isNull());
    EXPECT_TRUE(paths::readPicture(file(QStringLiteral("fake.bmp"), QByteArrayLiteral("BM not a bitmap"))).isNull());
    EXPECT_TRUE(paths::readPicture(folder.filePath(QStringLiteral("absent.png"))).isNull());
}

TEST_F(PictureReader, anIconOfANamedFormatIsItsPictureAndAnyOtherIsQtsOwn)
{
    QImage const expected = QImage::fromData(encoded("png"));
    EXPECT_EQ(expected, paths::readIcon(file(QStringLiteral("icon.gif"), encoded("png"))).pixmap(12, 8).toImage());

    // Qt's own icon, which is no null icon even without a picture.
    EXPECT_FALSE(paths::readIcon(folder.filePath(QStringLiteral("absent.png"))).isNull());
    EXPECT_FALSE(paths::readIcon(file(QStringLiteral("text.png"), QByteArrayLiteral("hello"))).isNull());
}

// What the decoder allocates, read from the headers; the formats whose
// headers do not tell it are refused.
TEST_F(PictureReader, outsidePicturesAreBoundedByWhatTheyDecodeTo)
{
    struct Repro
    {
        char const* file;
        QSize extent;
    };
    for (Repro const& r : { Repro { "huge_screen.gif", { 12000, 12000 } }, Repro { "embedded_png.ico", {} },
             Repro { "small.gif", { 2, 1 } } }) {
        SCOPED_TRACE(r.file);
        QString const path = QStringLiteral(ZYL_OUTSIDE_PICTURES "/") + r.file;
        QFile repro(path);
        ASSERT_TRUE(repro.open(QIODevice::ReadOnly));
        QByteArray const bytes = repro.readAll();
        EXPECT_EQ(r.extent, paths::decodedPictureExtent(bytes));
        bool const shown = r.extent.isValid() && r.extent.width() <= paths::kOutsidePictureEdge;
        EXPECT_EQ(shown, !paths::readOutsidePicture(bytes).isNull());
        EXPECT_EQ(shown, !paths::readOutsidePicture(path).isNull());
    }
    QImage wide(paths::kOutsidePictureEdge + 1, 1, QImage::Format_Mono);
    wide.fill(0);
    for (char const* format : { "png", "bmp", "jpeg" }) {
        SCOPED_TRACE(format);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(wide.save(&buffer, format));
        EXPECT_EQ(wide.size(), paths::decodedPictureExtent(bytes));
        EXPECT_TRUE(paths::readOutsidePicture(bytes).isNull());
        EXPECT_FALSE(paths::readOutsidePicture(encoded(format)).isNull());
    }
    EXPECT_FALSE(paths::decodedPictureExtent(encoded("png") + QByteArray(paths::kOutsidePictureBytes, 0)).isValid())
        << "past the byte bound";
}
