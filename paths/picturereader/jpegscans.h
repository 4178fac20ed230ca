#pragma once

#include <QByteArray>

namespace paths {

// The scans (SOS markers) of the JPEG up to its EOI, its markers found as
// libjpeg finds them: after a segment's length, and after an entropy-coded
// segment or any other bytes at the next 0xFF that is neither stuffed nor
// fill. The decoder of a progressive JPEG passes over the whole picture
// for each scan, however few bytes the scan takes.
int jpegScanCount(QByteArray const& a_bytes);

} // namespace paths
