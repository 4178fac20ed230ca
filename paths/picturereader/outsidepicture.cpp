#include <zyl/paths/picturereader.h>

#include "gifextent.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

namespace paths {

namespace {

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

} // namespace

QSize decodedPictureExtent(QByteArray const& a_bytes)
{
    if (a_bytes.size() > kOutsidePictureBytes)
        return QSize();
    QByteArray const format = pictureFormatByMagic(a_bytes);
    if (format == "gif")
        return gifExtent(a_bytes);
    if (!headerTellsSize(format))
        return QSize();
    QBuffer buffer;
    buffer.setData(a_bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    reader.setAutoDetectImageFormat(false);
    return reader.size();
}

QImage readOutsidePicture(QByteArray const& a_bytes)
{
    QSize const extent = decodedPictureExtent(a_bytes);
    if (!extent.isValid() || !withinEdge(extent))
        return QImage();
    QBuffer buffer;
    buffer.setData(a_bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, pictureFormatByMagic(a_bytes));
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
