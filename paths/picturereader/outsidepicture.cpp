#include <zyl/paths/picturereader.h>

#include "gifextent.h"
#include "jpegscans.h"
#include "pngchunks.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

namespace paths {

namespace {

// The bytes as the decoder of their format is to be given them; no format
// when they are refused before any decoding.
struct DecoderInput
{
    QByteArray format;
    QByteArray bytes;
};

// Formats whose header gives the size their decoder allocates; GIF's frames
// are walked instead.
bool headerTellsSize(QByteArray const& a_format)
{
    return a_format == "png" || a_format == "jpeg" || a_format == "bmp";
}

bool withinEdge(QSize const& a_size)
{
    return a_size.width() <= kOutsidePictureEdge && a_size.height() <= kOutsidePictureEdge;
}

DecoderInput decoderInput(QByteArray const& a_bytes)
{
    if (a_bytes.size() > kOutsidePictureBytes)
        return {};
    QByteArray const format = pictureFormatByMagic(a_bytes);
    if (format == "png") {
        QByteArray const kept = pngWithoutSkippedChunks(a_bytes);
        if (!pngDataWithinRows(kept))
            return {};
        return { format, kept };
    }
    if (format == "jpeg" && jpegScanCount(a_bytes) > kOutsidePictureScans)
        return {};
    if (format == "gif" || headerTellsSize(format))
        return { format, a_bytes };
    return {};
}

QSize extentOf(DecoderInput const& a_input)
{
    if (a_input.format.isEmpty())
        return QSize();
    if (a_input.format == "gif")
        return gifExtent(a_input.bytes);
    QBuffer buffer;
    buffer.setData(a_input.bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, a_input.format);
    reader.setAutoDetectImageFormat(false);
    return reader.size();
}

} // namespace

QSize decodedPictureExtent(QByteArray const& a_bytes)
{
    return extentOf(decoderInput(a_bytes));
}

QImage readOutsidePicture(QByteArray const& a_bytes)
{
    DecoderInput const input = decoderInput(a_bytes);
    QSize const extent = extentOf(input);
    if (!extent.isValid() || !withinEdge(extent))
        return QImage();
    QBuffer buffer;
    buffer.setData(input.bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, input.format);
    reader.setAutoDetectImageFormat(false);
    QImage const picture = reader.read();
    return withinEdge(picture.size()) ? picture : QImage();
}

QImage readOutsidePicture(QString const& a_path)
{
    QFile file(a_path);
    if (!file.open(QIODevice::ReadOnly))
        return QImage();
    // One byte more than the bound, so that a longer file is seen as such.
    return readOutsidePicture(file.read(kOutsidePictureBytes + 1));
}

} // namespace paths
