/*
 * Feeds pictures made in memory to the picture reading functions and compares the outcome with
 * what Qt itself decodes. The helpers encode valid files, which the tests then misname, cut, pad
 * or extend with further chunks and scans. The fixture writes such bytes to a temporary folder, so
 * that reading from a path can be checked beside reading from bytes. The later tests are about the
 * bounds on outside pictures: edge length, byte count, compressed chunks, image data and the
 * number of JPEG scans.
 */
#include "support/png_chunks.h"
#include <zyl/paths/picturereader.h>

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QIcon>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>

#include <png.h>

namespace {

// Left half red, right half blue, so that a wrong decode shows in the pixels.
QByteArray encoded(char const* a_format)
{
    QImage image(12, 8, QImage::Format_RGB32);
    image.fill(Qt::blue);
    // The temporary painter is gone at the end of this statement, so nothing is still painting on
    // the image when it is saved.
    QPainter(&image).fillRect(0, 0, 6, 8, Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // An ASSERT would not compile in a function that returns a value. After a failure the bytes
    // gathered so far are returned, and the test goes on.
    EXPECT_TRUE(image.save(&buffer, a_format)) << a_format;
    return bytes;
}

// Gives each test a folder of its own, which is removed with its files when the fixture goes.
struct PictureReader : testing::Test
{
    QTemporaryDir folder;

    // Writing a name a second time replaces the earlier content, as WriteOnly truncates. The file
    // is flushed and closed by its destructor on return, so the caller can read the path at once.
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

// Scans ("\xff\xda") of a JPEG's headers and entropy-coded data, where no
// such pair appears otherwise.
int scansIn(QByteArray const& a_jpeg)
{
    // Entropy-coded data follows each 0xff byte of its own with a zero, which is why a plain
    // search can count the markers.
    return a_jpeg.count(QByteArrayLiteral("\xff\xda"));
}

// The write callback of libpng. The io pointer is the array handed to png_set_write_fn, which has
// to live until the writing ends.
void appendPng(png_structp a_png, png_bytep a_data, png_size_t a_length)
{
    static_cast<QByteArray*>(png_get_io_ptr(a_png))->append(reinterpret_cast<char const*>(a_data), int(a_length));
}

// A blank picture of the shape as libpng writes it, interlaced or not.
QByteArray libpngPicture(int a_width, int a_height, int a_depth, int a_colours, int a_interlace)
{
    QByteArray bytes;
    // Made before the jump point: libpng's errors jump past no destructor.
    QByteArray row;
    // No error callbacks are given, so on an error libpng prints its message and jumps to the
    // point set below.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // setjmp gives 0 on the direct call and another value after a jump. Both pointers were set
    // before it and are not changed until the end, so they can still be destroyed here. The empty
    // array tells the caller of the failure.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return QByteArray();
    }
    png_set_write_fn(png, &bytes, appendPng, nullptr);
    png_set_IHDR(png, info, png_uint_32(a_width), png_uint_32(a_height), a_depth, a_colours, a_interlace,
        PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color black {};
    // A palette picture needs its palette ahead of the image data. One entry is enough, as the
    // zeroed rows use index 0 alone.
    if (a_colours == PNG_COLOR_TYPE_PALETTE)
        png_set_PLTE(png, info, &black, 1);
    png_write_info(png, info);
    // One zeroed row serves for the whole picture. Its length is that of a full row rounded up to
    // bytes: 7 pixels of 4 bits are 28 bits, so 4 bytes.
    row.fill('\0', int(png_get_rowbytes(png, info)));
    // The pass count is 7 for Adam7 and 1 without interlacing. Every pass is given all rows at
    // full width, and libpng picks the pixels that belong to the pass.
    for (int pass = png_set_interlace_handling(png); pass > 0; --pass) {
        for (int y = 0; y < a_height; ++y)
            png_write_row(png, reinterpret_cast<png_const_bytep>(row.constData()));
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

struct Case
{
    char const* qtFormat;
    QByteArray bytes;
    // Empty where the leading bytes are not expected to name a format.
    QByteArray magicFormat;
    // A suffix of another format: the content decides.
    char const* misnamed;
};

} // namespace

// Checks each format by its bytes, through a device, and as a file under a fitting and a
// misleading suffix. The reference is Qt's decode of the same bytes and not the painted image, so
// the losses of JPEG do not matter.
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
        // The look at the content must leave the device at its start, or a reader given it next
        // would miss the header.
        EXPECT_EQ(0, device.pos());

        QImage const detected = QImage::fromData(bytes);
        // A null reference would equal a null result, and the comparisons below would pass with
        // nothing decoded.
        ASSERT_FALSE(detected.isNull());
        for (QString const& name :
            QStringList { QStringLiteral("x.") + QLatin1String(item.qtFormat), QLatin1String(item.misnamed) }) {
            QImage const read = paths::readPicture(file(name, bytes));
            EXPECT_EQ(detected.format(), read.format()) << name.toStdString();
            EXPECT_EQ(detected, read) << name.toStdString();
        }
    }
    // The sample above is a GIF89a, so the other signature is checked here. Its six bytes are
    // enough without any picture behind them.
    EXPECT_EQ("gif", paths::pictureFormatByMagic(QByteArrayLiteral("GIF87a")));
}

// When the magic names a format, the reader gets it and stops detecting. Otherwise the reader is
// left to detect by itself.
TEST_F(PictureReader, aReaderIsToldTheFormatOnlyWhenTheMagicNamesOne)
{
    QBuffer png;
    png.setData(encoded("png"));
    png.open(QIODevice::ReadOnly);
    QImageReader named(&png);
    paths::nameFormatByContent(named);
    EXPECT_EQ("png", named.format());
    EXPECT_FALSE(named.autoDetectImageFormat());
    // The size is parsed from the device, so this also shows that naming the format did not use up
    // the header.
    EXPECT_EQ(QSize(12, 8), named.size());

    QBuffer ppm;
    ppm.setData(encoded("ppm"));
    ppm.open(QIODevice::ReadOnly);
    QImageReader detecting(&ppm);
    paths::nameFormatByContent(detecting);
    EXPECT_TRUE(detecting.autoDetectImageFormat());
    EXPECT_FALSE(detecting.read().isNull());

    // A device that is not open gives no bytes to look at, so detection stays on.
    QBuffer closed;
    QImageReader unopened(&closed);
    paths::nameFormatByContent(unopened);
    EXPECT_TRUE(unopened.autoDetectImageFormat());
}

TEST_F(PictureReader, shortUnknownAndBrokenInputReadsAsNone)
{
    // Several heads are the start of a real signature: "GIF8" has four of the six bytes of
    // "GIF89a", and "\x89PNG" four of the eight of a PNG.
    for (QByteArray const& head : { QByteArray(), QByteArrayLiteral("B"), QByteArrayLiteral("\x89PNG"),
             QByteArrayLiteral("\xff\xd8"), QByteArrayLiteral("GIF8"), QByteArrayLiteral("hello") }) {
        SCOPED_TRACE(head.toHex().toStdString());
        EXPECT_TRUE(paths::pictureFormatByMagic(head).isEmpty());
        EXPECT_TRUE(paths::readPicture(file(QStringLiteral("short.png"), head)).isNull());
    }
    QByteArray const png = encoded("png");
    // The signature is whole but half of the data is gone. The result has to be null, not a
    // picture filled in part.
    EXPECT_TRUE(paths::readPicture(file(QStringLiteral("cut.png"), png.left(png.size() / 2))).isNull());
    // The first two letters are those of a bitmap, but the text after them is no valid header.
    EXPECT_TRUE(paths::readPicture(file(QStringLiteral("fake.bmp"), QByteArrayLiteral("BM not a bitmap"))).isNull());
    EXPECT_TRUE(paths::readPicture(folder.filePath(QStringLiteral("absent.png"))).isNull());
}

TEST_F(PictureReader, anIconOfANamedFormatIsItsPictureAndAnyOtherIsQtsOwn)
{
    QImage const expected = QImage::fromData(encoded("png"));
    // The suffix says GIF and the content is a PNG. The pixmap is asked for at the picture's own
    // 12 x 8, so no scaling disturbs the comparison of pixels.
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
        // What the headers should tell. A default QSize is invalid and stands for a refused file.
        QSize extent;
    };
    for (Repro const& r : { Repro { "huge_screen.gif", { 12000, 12000 } }, Repro { "embedded_png.ico", {} },
             Repro { "small.gif", { 2, 1 } }, Repro { "compressed_texts.png", { 16, 12 } },
             Repro { "progressive.jpg", { 16, 12 } }, Repro { "many_scans.jpg", {} } }) {
        SCOPED_TRACE(r.file);
        QString const path = QStringLiteral(ZYL_OUTSIDE_PICTURES "/") + r.file;
        QFile repro(path);
        ASSERT_TRUE(repro.open(QIODevice::ReadOnly));
        QByteArray const bytes = repro.readAll();
        EXPECT_EQ(r.extent, paths::decodedPictureExtent(bytes));
        // A known extent is not enough to be shown: one past the edge bound is still reported but
        // not read. Comparing the width will do, as no height in this list is greater than its
        // width.
        bool const shown = r.extent.isValid() && r.extent.width() <= paths::kOutsidePictureEdge;
        EXPECT_EQ(shown, !paths::readOutsidePicture(bytes).isNull());
        EXPECT_EQ(shown, !paths::readOutsidePicture(path).isNull());
    }
    // One pixel past the edge bound but a single row high, so the refusal comes from the edge and
    // not from a large area.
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
        // The same format within the bounds is read, so the refusal above is not one of the
        // format.
        EXPECT_FALSE(paths::readOutsidePicture(encoded(format)).isNull());
    }
    // The zeros alone fill the byte bound, so the PNG in front of them takes the total past it,
    // though its header still says 12 x 8.
    EXPECT_FALSE(paths::decodedPictureExtent(encoded("png") + QByteArray(paths::kOutsidePictureBytes, 0)).isValid())
        << "past the byte bound";
}

// libpng inflates every compressed text ahead of the picture to give its
// size, each up to 8,000,000 bytes: a PNG of a few kB said 1x1 and cost
// hundreds of MB, again each time it was shown.
TEST_F(PictureReader, aPngsCompressedChunksNeverReachTheDecoder)
{
    QImage pixel(1, 1, QImage::Format_RGB32);
    pixel.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(pixel.save(&buffer, "png"));
    // Seven zTXt chunks and one iTXt chunk each inflate to this text, 16,000,000 bytes together.
    QByteArray const text(2000000, 'a');
    QByteArray const compressed = pngChunks::deflated(text);
    QByteArray chunks;
    // The two zero bytes end the keyword and name the compression method, deflate.
    for (int i = 0; i < 7; ++i)
        chunks += pngChunks::chunk("zTXt", "bomb" + QByteArray::number(i) + QByteArray(2, '\0') + compressed);
    // After the keyword and its zero come the flag 1 for compressed, the method 0, and the ends of
    // an empty language tag and an empty translated keyword.
    chunks += pngChunks::chunk("iTXt", QByteArrayLiteral("text\0\x01\0\0\0") + compressed);
    // Not compressed, so it has to survive: below, its key is the only one left.
    chunks += pngChunks::chunk("tEXt", QByteArrayLiteral("plain\0kept"));
    // After the signature and IHDR.
    int const afterHeader = 8 + 25;
    // The 25 bytes of IHDR are 4 of length, 4 of type, 13 of data and 4 of checksum. The added
    // chunks thus stand ahead of the image data, where a decoder meets them first.
    QByteArray const bomb = png.left(afterHeader) + chunks + png.mid(afterHeader);
    ASSERT_LT(bomb.size(), 80000);
    // Shows that the chunks are well formed and that Qt does inflate them. Otherwise the checks
    // below could pass on chunks that every decoder skips.
    ASSERT_EQ(QImage::fromData(bomb).text(QStringLiteral("bomb0")).size(), text.size()) << "Qt reads the texts";

    EXPECT_EQ(QSize(1, 1), paths::decodedPictureExtent(bomb));
    QImage const read = paths::readOutsidePicture(bomb);
    // Comparing images compares their formats too, so the decoded one is brought to that of the
    // original.
    EXPECT_EQ(pixel, read.convertToFormat(QImage::Format_RGB32));
    EXPECT_EQ(QStringList { QStringLiteral("plain") }, read.textKeys());
    EXPECT_EQ(
        pixel, paths::readOutsidePicture(file(QStringLiteral("bomb.png"), bomb)).convertToFormat(QImage::Format_RGB32));

    // Cut inside a chunk, the rest stands as it was.
    for (int cut : { afterHeader + 20, int(bomb.size()) - 6 }) {
        SCOPED_TRACE(cut);
        EXPECT_EQ(QImage::fromData(png.left(cut)).isNull(), paths::readOutsidePicture(png.left(cut)).isNull());
    }
}

// The image data of a PNG is refused past what its rows take: the rows of
// every depth, colour type and interlacing an encoder writes are within it.
TEST_F(PictureReader, aPngsImageDataWithinItsRowsIsReadForEveryShape)
{
    struct Shape
    {
        int width;
        int height;
        int depth;
        int colours;
    };
    // The small odd sizes give rows that end inside a byte and interlacing passes without pixels:
    // 11 pixels of 1 bit take 2 bytes, and a 1 x 1 picture has pixels in the first pass only.
    Shape const shapes[] = {
        { 1, 1, 8, PNG_COLOR_TYPE_RGB },
        { 13, 7, 8, PNG_COLOR_TYPE_RGB_ALPHA },
        { 9, 3, 16, PNG_COLOR_TYPE_RGB_ALPHA },
        { 11, 5, 1, PNG_COLOR_TYPE_GRAY },
        { 7, 10, 4, PNG_COLOR_TYPE_PALETTE },
        { 5, 17, 8, PNG_COLOR_TYPE_GRAY_ALPHA },
        { 2048, 2, 2, PNG_COLOR_TYPE_GRAY },
    };
    // Each row of each pass has a filter byte of its own, so interlaced data can be longer than
    // plain data. For 5 x 17 with 2 bytes a pixel it is 17 * 11 = 187 bytes plain, but 170 + 34 =
    // 204 in Adam7.
    for (int interlace : { PNG_INTERLACE_NONE, PNG_INTERLACE_ADAM7 }) {
        for (Shape const& shape : shapes) {
            SCOPED_TRACE(testing::Message() << shape.width << "x" << shape.height << " depth " << shape.depth
                                            << " colours " << shape.colours << " interlace " << interlace);
            QByteArray const png = libpngPicture(shape.width, shape.height, shape.depth, shape.colours, interlace);
            ASSERT_FALSE(png.isEmpty());
            EXPECT_EQ(QSize(shape.width, shape.height), paths::readOutsidePicture(png).size());
        }
    }
}

// Each scan of a progressive JPEG is a pass over the whole picture: 38,000
// scans of a few bytes each held the GUI thread for seconds.
TEST_F(PictureReader, aJpegOfMoreScansThanAnEncoderWritesIsRefused)
{
    QImage grey(64, 48, QImage::Format_Grayscale8);
    // The factors keep the gradient within a channel: at most 63 * 4 = 252 and 47 * 5 = 235.
    for (int y = 0; y < grey.height(); ++y)
        for (int x = 0; x < grey.width(); ++x)
            grey.setPixel(x, y, qRgb(x * 4, y * 5, 0));
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(true);
    ASSERT_TRUE(writer.write(grey));
    int const written = scansIn(jpeg);
    // More than one scan proves that the writer did make a progressive file, and the next line
    // that an ordinary one lies below the bound.
    ASSERT_GT(written, 1);
    ASSERT_LT(written, paths::kOutsidePictureScans);

    // The last scan with its tables, repeated before the end of the image.
    int const lastScan = jpeg.lastIndexOf(QByteArrayLiteral("\xff\xda"));
    // The search runs backwards from the last scan, so it finds the nearest Huffman table marker
    // before it.
    int const tables = jpeg.lastIndexOf(QByteArrayLiteral("\xff\xc4"), lastScan);
    ASSERT_GT(tables, 0);
    // The two bytes of the end marker are left out, or a decoder would stop after the first
    // repeat.
    QByteArray const repeated = jpeg.mid(tables, jpeg.size() - 2 - tables);
    // Adds one scan with each repeat and puts the end marker back. Had the writer made 10 scans, a
    // wish for 12 would add 2, and a wish for 10 gives the file unchanged.
    auto withScans = [&](int a_scans) {
        return jpeg.left(jpeg.size() - 2) + repeated.repeated(a_scans - written) + jpeg.right(2);
    };
    struct Scans
    {
        int count;
        bool shown;
    };
    // The bound itself is still accepted and one more is refused.
    for (Scans const scans : { Scans { written, true }, Scans { paths::kOutsidePictureScans, true },
             Scans { paths::kOutsidePictureScans + 1, false }, Scans { 5000, false } }) {
        SCOPED_TRACE(scans.count);
        QByteArray const bytes = withScans(scans.count);
        ASSERT_EQ(scans.count, scansIn(bytes));
        ASSERT_FALSE(QImage::fromData(bytes, "jpeg").isNull()) << "libjpeg reads them all";
        EXPECT_EQ(scans.shown, paths::decodedPictureExtent(bytes).isValid());
        EXPECT_EQ(scans.shown, !paths::readOutsidePicture(bytes).isNull());
        EXPECT_EQ(scans.shown, !paths::readOutsidePicture(file(QStringLiteral("scans.jpg"), bytes)).isNull());
    }
    // Fill bytes before a marker, and bytes between segments, which libjpeg
    // skips to the next marker.
    QByteArray const padded
        = QByteArray(jpeg).replace(QByteArrayLiteral("\xff\xda"), QByteArrayLiteral("\x00\x00\xff\xff\xff\xda"));
    // The padded file alone keeps its number of scans and stays valid. The repeats add as many
    // scans as the bound allows, so together with the file's own they exceed it.
    QByteArray const manyPadded = padded.left(padded.size() - 2)
        + QByteArray(repeated)
              .replace(QByteArrayLiteral("\xff\xda"), QByteArrayLiteral("\xff\xff\xda"))
              .repeated(paths::kOutsidePictureScans)
        + padded.right(2);
    ASSERT_FALSE(QImage::fromData(manyPadded, "jpeg").isNull());
    EXPECT_TRUE(paths::decodedPictureExtent(padded).isValid());
    EXPECT_FALSE(paths::decodedPictureExtent(manyPadded).isValid());
}
