#include "picturebound.h"

#include <weftline/logger/log.h>
#include <zyl/paths/picturereader.h>

#include <QBuffer>
#include <QImage>
#include <QImageReader>

namespace NKernel {

bool isBoundedPicture(QByteArray const& a_bytes)
{
    if (a_bytes.isEmpty())
        return false;
    QBuffer buffer;
    buffer.setData(a_bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    paths::nameFormatByContent(reader);
    QSize const size = reader.size();
    if (!size.isValid())
        return false;
    if (size.width() > kOutsidePictureEdge || size.height() > kOutsidePictureEdge) {
        LOG_WARN << L"Картинка " << size.width() << L"x" << size.height() << L" больше допустимой";
        return false;
    }
    return !reader.read().isNull();
}

} // namespace NKernel
