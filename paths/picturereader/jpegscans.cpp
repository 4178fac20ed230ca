/*
 * Counts the scans of a JPEG by stepping from marker to marker, with no decoding. Segments are
 * jumped by their stated length, while entropy-coded data is searched for the next prefix byte.
 * The walk ends at the end-of-image marker or where the bytes run out, and the count so far is
 * returned.
 */
#include "jpegscans.h"

#include <QtEndian>

#include <cstring>

namespace paths {

namespace {

constexpr int kJpegStartBytes = 2;
constexpr uchar kMarkerPrefix = 0xff;
constexpr uchar kStuffed = 0x00;
constexpr uchar kTemporary = 0x01;
constexpr uchar kFirstRestart = 0xd0;
constexpr uchar kStartOfImage = 0xd8;
constexpr uchar kEndOfImage = 0xd9;
constexpr uchar kStartOfScan = 0xda;

bool standsAlone(uchar a_marker)
{
    return a_marker == kTemporary || a_marker == kStartOfImage
        || (a_marker >= kFirstRestart && a_marker < kFirstRestart + 8);
}

} // namespace

int jpegScanCount(QByteArray const& a_bytes)
{
    auto const* const bytes = reinterpret_cast<uchar const*>(a_bytes.constData());
    int const size = a_bytes.size();
    int scans = 0;
    int at = kJpegStartBytes;
    while (at < size) {
        // The next marker: a 0xff, any fill 0xff after it, and a code.
        auto const* const prefix = static_cast<uchar const*>(std::memchr(bytes + at, kMarkerPrefix, size - at));
        if (!prefix)
            break;
        at = int(prefix - bytes) + 1;
        while (at < size && bytes[at] == kMarkerPrefix)
            ++at;
        if (at >= size)
            break;
        uchar const marker = bytes[at++];
        // These have no length field; reading one would take picture data for a length and jump
        // over real markers.
        if (marker == kStuffed || standsAlone(marker))
            continue;
        if (marker == kEndOfImage)
            break;
        if (size - at < 2)
            break;
        if (marker == kStartOfScan)
            ++scans;
        // The length counts its own two bytes. Even a length of 0 cannot stall the loop, as the
        // position is already past the marker.
        at += qFromBigEndian<quint16>(bytes + at);
    }
    return scans;
}

} // namespace paths
