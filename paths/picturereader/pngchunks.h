#pragma once

#include <QByteArray>

namespace paths {

// The PNG's bytes without its compressed ancillary chunks (zTXt, iTXt,
// iCCP) and without what follows its IEND. To tell a picture's size libpng
// inflates each such chunk it meets, up to 8,000,000 bytes a chunk and
// with no bound on their number, and Qt keeps their texts; the program
// reads no text nor colour profile of a picture. A chunk that runs past
// the end is kept as it stands, unless it is one of those.
QByteArray pngWithoutCompressedChunks(QByteArray const& a_bytes);

} // namespace paths
