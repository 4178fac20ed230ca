#include "picturebound.h"

#include <weftline/logger/log.h>
#include <zyl/paths/picturereader.h>

namespace NKernel {

namespace {

// What the headers tell is within the bound; a warning for a picture past it.
bool headersWithinBound(QByteArray const& a_bytes)
{
    QSize const size = paths::decodedPictureExtent(a_bytes);
    if (!size.isValid())
        return false;
    if (size.width() > paths::kOutsidePictureEdge || size.height() > paths::kOutsidePictureEdge) {
        LOG_WARN << L"Картинка " << size.width() << L"x" << size.height() << L" больше допустимой";
        return false;
    }
    return true;
}

} // namespace

bool isBoundedPicture(QByteArray const& a_bytes)
{
    return headersWithinBound(a_bytes) && !paths::readOutsidePicture(a_bytes).isNull();
}

QByteArray boundedPictureAsPng(QByteArray const& a_bytes)
{
    return headersWithinBound(a_bytes) ? paths::freshPng(a_bytes) : QByteArray();
}

} // namespace NKernel
