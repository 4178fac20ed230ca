#include "picturebound.h"

#include <weftline/logger/log.h>
#include <zyl/paths/picturereader.h>

namespace NKernel {

bool isBoundedPicture(QByteArray const& a_bytes)
{
    QSize const size = paths::decodedPictureExtent(a_bytes);
    if (!size.isValid())
        return false;
    if (size.width() > paths::kOutsidePictureEdge || size.height() > paths::kOutsidePictureEdge) {
        LOG_WARN << L"Картинка " << size.width() << L"x" << size.height() << L" больше допустимой";
        return false;
    }
    return !paths::readOutsidePicture(a_bytes).isNull();
}

} // namespace NKernel
