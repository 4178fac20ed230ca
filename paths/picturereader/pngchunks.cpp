#include "pngchunks.h"

#include <QtEndian>

namespace paths {

namespace {

constexpr int kPngSignatureBytes = 8;
// Length, type and CRC around a chunk's data.
constexpr int kPngChunkFrameBytes = 12;
constexpr int kPngTypeAt = 4;
constexpr int kPngTypeBytes = 4;

bool isCompressed(QByteArray const& a_type)
{
    return a_type == "zTXt" || a_type == "iTXt" || a_type == "iCCP";
}

} // namespace

QByteArray pngWithoutCompressedChunks(QByteArray const& a_bytes)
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
        if (whole > a_bytes.size() - at) {
            if (!isCompressed(type))
                kept.append(chunk, a_bytes.size() - at);
            return kept;
        }
        if (!isCompressed(type))
            kept.append(chunk, int(whole));
        at += int(whole);
        if (type == "IEND")
            return kept;
    }
    kept.append(a_bytes.constData() + at, a_bytes.size() - at);
    return kept;
}

} // namespace paths
