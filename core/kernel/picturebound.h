#pragma once

#include <QByteArray>

namespace NKernel {

// The widest and tallest picture taken from a peer or a server. No real
// avatar comes near it, and a picture within it decodes in at most 16 MB.
constexpr int kOutsidePictureEdge = 2048;

// Whether the bytes hold a picture within the bound that decodes. The size
// is read from the header before anything is decoded, so a small file that
// declares a huge picture allocates nothing; a header that names no size is
// refused as well.
bool isBoundedPicture(QByteArray const& a_bytes);

} // namespace NKernel
