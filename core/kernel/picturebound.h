#pragma once

#include <QByteArray>

namespace NKernel {

// Whether the bytes hold a picture within the outside-picture bound that
// decodes. What the decoder will allocate is read from the headers before
// anything is decoded, so a small file that makes it allocate a huge
// picture allocates nothing; a format whose headers do not tell it, and a
// header that names no size, are refused as well.
bool isBoundedPicture(QByteArray const& a_bytes);

// Such a picture written anew as a PNG of its pixels alone
// (paths::freshPng); empty for bytes isBoundedPicture refuses.
QByteArray boundedPictureAsPng(QByteArray const& a_bytes);

} // namespace NKernel
