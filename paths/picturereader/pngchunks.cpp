/*
 * Prepares a PNG for its decoder and judges how much its image data inflates to, working on the
 * raw chunks. One function copies the chunks that are to be kept; the other gathers the header and
 * the image data, computes from the header what the rows need, and inflates the data only until
 * that bound is passed. Both walk the chunks by their big-endian lengths and stop at IEND.
 */
#include "pngchunks.h"

#include <zyl/paths/picturereader.h>

#include <QtEndian>

#include <algorithm>
#include <iterator>

#include <zlib.h>

namespace paths {

namespace {

constexpr int kPngSignatureBytes = 8;
// Length, type and CRC around a chunk's data.
constexpr int kPngChunkFrameBytes = 12;
constexpr int kPngTypeAt = 4;
constexpr int kPngTypeBytes = 4;
constexpr int kPngDataAt = 8;
constexpr int kPngHeaderBytes = 13;
constexpr int kInflateStepBytes = 16 * 1024;

bool isSkipped(QByteArray const& a_type)
{
    static QByteArray const skipped[] = { "zTXt", "iTXt", "iCCP", "acTL", "fcTL", "fdAT" };
    return std::find(std::begin(skipped), std::end(skipped), a_type) != std::end(skipped);
}

// The whole chunks of the PNG, in their order, up to its IEND.
template <typename Visit> void forEachChunk(QByteArray const& a_bytes, Visit a_visit)
{
    int at = kPngSignatureBytes;
    while (a_bytes.size() - at >= kPngChunkFrameBytes) {
        char const* const chunk = a_bytes.constData() + at;
        quint32 const length = qFromBigEndian<quint32>(chunk);
        // Summed in 64 bits: a length near 4 GiB would wrap in 32 bits and pass the test. Once it
        // has passed, the casts to int below are in range.
        if (qint64(length) + kPngChunkFrameBytes > a_bytes.size() - at)
            return;
        // These arrays refer to the caller's bytes without a copy, so a visitor may keep them only
        // while those bytes live.
        QByteArray const type = QByteArray::fromRawData(chunk + kPngTypeAt, kPngTypeBytes);
        a_visit(type, QByteArray::fromRawData(chunk + kPngDataAt, int(length)));
        at += int(length) + kPngChunkFrameBytes;
        if (type == "IEND")
            return;
    }
}

int channelsOf(int a_colourType)
{
    // Colour type 2 is RGB, 4 grey with alpha and 6 RGBA. Grey and palette pictures have one value
    // a pixel.
    switch (a_colourType) {
    case 2:
        return 3;
    case 4:
        return 2;
    case 6:
        return 4;
    default:
        return 1;
    }
}

// The bytes the rows of a picture of this header take inflated, a filter
// byte ahead of each row of each pass.
quint64 rowBytes(QByteArray const& a_header)
{
    quint64 const width = qFromBigEndian<quint32>(a_header.constData());
    quint64 const height = qFromBigEndian<quint32>(a_header.constData() + 4);
    quint64 const bitsPerPixel = quint64(quint8(a_header.at(8))) * channelsOf(quint8(a_header.at(9)));
    auto const passBytes = [&](quint64 a_x0, quint64 a_y0, quint64 a_dx, quint64 a_dy) -> quint64 {
        // A small picture has no pixel in some passes, not even a filter byte. Without this test
        // the unsigned subtractions below would wrap.
        if (width <= a_x0 || height <= a_y0)
            return 0;
        // Rounded up: a width of 10 with a start of 4 and a step of 8 gives (10 - 4 + 7) / 8 = 1
        // column.
        quint64 const columns = (width - a_x0 + a_dx - 1) / a_dx;
        quint64 const rows = (height - a_y0 + a_dy - 1) / a_dy;
        return rows * (1 + (columns * bitsPerPixel + 7) / 8);
    };
    // The last header byte is the interlace method.
    if (a_header.at(12) == 0)
        return passBytes(0, 0, 1, 1);
    // Adam7: where each pass starts and how far apart its pixels stand.
    static int const passes[7][4] = { { 0, 0, 8, 8 }, { 4, 0, 8, 8 }, { 0, 4, 4, 8 }, { 2, 0, 4, 4 }, { 0, 2, 2, 4 },
        { 1, 0, 2, 2 }, { 0, 1, 1, 2 } };
    quint64 total = 0;
    for (auto const& pass : passes)
        total += passBytes(pass[0], pass[1], pass[2], pass[3]);
    return total;
}

// Whether the stream inflates past the bound; inflated a step at a time,
// never further than one step past it.
bool inflatesPast(QByteArray const& a_stream, quint64 a_bound)
{
    z_stream stream {};
    // Without a working inflater nothing can be measured, so the data counts as too large.
    if (inflateInit(&stream) != Z_OK)
        return true;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(a_stream.constData()));
    stream.avail_in = uInt(a_stream.size());
    char step[kInflateStepBytes];
    int result = Z_OK;
    // Any result but Z_OK ends the loop: the stream's end, damaged data, or Z_BUF_ERROR once the
    // input has run out. Such a stream is judged by the bytes it gave until then.
    while (result == Z_OK && stream.total_out <= a_bound) {
        // Each round overwrites the same buffer, since only total_out matters.
        stream.next_out = reinterpret_cast<Bytef*>(step);
        stream.avail_out = sizeof step;
        result = inflate(&stream, Z_NO_FLUSH);
    }
    bool const past = stream.total_out > a_bound;
    inflateEnd(&stream);
    return past;
}

} // namespace

QByteArray pngWithoutSkippedChunks(QByteArray const& a_bytes)
{
    if (a_bytes.size() < kPngSignatureBytes)
        return a_bytes;
    QByteArray kept;
    kept.reserve(a_bytes.size());
    kept.append(a_bytes.constData(), kPngSignatureBytes);
    int at = kPngSignatureBytes;
    while (a_bytes.size() - at >= kPngChunkFrameBytes) {
        char const* const chunk = a_bytes.constData() + at;
        quint32 const length = qFromBigEndian<quint32>(chunk);
        QByteArray const type = QByteArray::fromRawData(chunk + kPngTypeAt, kPngTypeBytes);
        qint64 const whole = qint64(length) + kPngChunkFrameBytes;
        // A chunk cut short is the last one that can be found, as the place of the next is
        // unknown.
        if (whole > a_bytes.size() - at) {
            if (!isSkipped(type))
                kept.append(chunk, a_bytes.size() - at);
            return kept;
        }
        if (!isSkipped(type))
            kept.append(chunk, int(whole));
        at += int(whole);
        if (type == "IEND")
            return kept;
    }
    // Fewer than 12 bytes are left here, too few for a chunk, and they are kept as they are.
    kept.append(a_bytes.constData() + at, a_bytes.size() - at);
    return kept;
}

bool pngDataWithinRows(QByteArray const& a_bytes)
{
    QByteArray header;
    QByteArray stream;
    forEachChunk(a_bytes, [&](QByteArray const& a_type, QByteArray const& a_data) {
        // The first IHDR counts. The IDAT pieces are joined because a single zlib stream runs
        // through them all.
        if (a_type == "IHDR" && header.isNull())
            header = a_data;
        else if (a_type == "IDAT")
            stream += a_data;
    });
    if (header.size() != kPngHeaderBytes)
        return true;
    // A picture past the edge is refused by its header alone.
    if (qFromBigEndian<quint32>(header.constData()) > quint32(kOutsidePictureEdge)
        || qFromBigEndian<quint32>(header.constData() + 4) > quint32(kOutsidePictureEdge))
        return true;
    return !inflatesPast(stream, rowBytes(header));
}

} // namespace paths
