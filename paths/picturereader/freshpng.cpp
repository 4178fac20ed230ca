#include <zyl/paths/picturereader.h>

#include <QBuffer>

namespace paths {

QByteArray freshPng(QByteArray const& a_bytes)
{
    QImage const picture = readOutsidePicture(a_bytes);
    if (picture.isNull())
        return QByteArray();
    QImage const pixels
        = picture.convertToFormat(picture.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    // A picture made over the pixels carries none of the decoded one's texts
    // or colour space, which Qt's writer would write back.
    QImage const bare
        = QImage(pixels.constBits(), pixels.width(), pixels.height(), pixels.bytesPerLine(), pixels.format()).copy();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!bare.save(&buffer, "png"))
        return QByteArray();
    return png;
}

} // namespace paths
