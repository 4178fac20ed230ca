#pragma once

#include <QByteArray>

namespace paths {

// The PNG's bytes without the chunks its decoder is never given and
// without what follows its IEND. Its compressed ancillary chunks (zTXt,
// iTXt, iCCP): to tell a picture's size libpng inflates each such chunk it
// meets, up to 8,000,000 bytes a chunk and with no bound on their number,
// and Qt keeps their texts; the program reads no text nor colour profile
// of a picture. Its animation chunks (acTL, fcTL, fdAT): only the still
// picture is judged, a reader that animates would decode every frame. A
// chunk that runs past the end is kept as it stands, unless it is one of
// those.
QByteArray pngWithoutSkippedChunks(QByteArray const& a_bytes);

// Whether the PNG's image data inflates to no more than its rows take:
// libpng inflates the stream to its end at each decode, and a few hundred
// kilobytes behind a single row inflate to hundreds of megabytes. True for
// bytes without a header to size the rows by, which the decoder refuses.
bool pngDataWithinRows(QByteArray const& a_bytes);

} // namespace paths
