/*
 * Builds PNG chunks by hand and lists those of a finished file. textBomb() lets Qt write a tiny
 * image, then splices in text chunks framed by chunk().
 */
#include "png_chunks.h"

#include <QBuffer>
#include <QImage>
#include <QtEndian>

namespace pngChunks {

namespace {

constexpr int kSignatureBytes = 8;
// Length, type and CRC around a chunk's data.
constexpr int kChunkFrameBytes = 12;

quint32 crc32(QByteArray const& a_bytes)
{
    quint32 crc = 0xffffffff;
    for (char const byte : a_bytes) {
        crc ^= quint8(byte);
        // Works through the byte lowest bit first; 0u - (crc & 1) is all ones when that bit is set
        // and 0 otherwise, so the XOR needs no branch.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320 & (0u - (crc & 1)));
    }
    return ~crc;
}

} // namespace

QByteArray chunk(QByteArray const& a_type, QByteArray const& a_data)
{
    QByteArray length(4, '\0');
    qToBigEndian<quint32>(quint32(a_data.size()), length.data());
    // The CRC covers type and data but not the length.
    QByteArray const body = a_type + a_data;
    QByteArray crc(4, '\0');
    qToBigEndian<quint32>(crc32(body), crc.data());
    return length + body + crc;
}

// qCompress puts the length before the stream.
QByteArray deflated(QByteArray const& a_bytes)
{
    return qCompress(a_bytes, 9).mid(4);
}

QList<QByteArray> types(QByteArray const& a_png)
{
    QList<QByteArray> found;
    // The type is listed before the length is checked, so a chunk that runs past the end is still
    // named. The 64-bit position keeps a huge length from overflowing.
    for (qint64 at = kSignatureBytes; at + kChunkFrameBytes <= a_png.size();) {
        quint32 const length = qFromBigEndian<quint32>(a_png.constData() + at);
        found.append(a_png.mid(int(at) + 4, 4));
        at += kChunkFrameBytes + qint64(length);
    }
    return found;
}

QByteArray textBomb(int a_count, int a_inflated)
{
    QImage pixel(1, 1, QImage::Format_RGB32);
    pixel.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    pixel.save(&buffer, "png");
    // Compressed once and shared by all the chunks.
    QByteArray const compressed = deflated(QByteArray(a_inflated, 'a'));
    QByteArray chunks;
    for (int i = 0; i < a_count; ++i)
        chunks += chunk("zTXt", "bomb" + QByteArray::number(i) + QByteArray(2, '\0') + compressed);
    // After the signature and IHDR.
    int const afterHeader = kSignatureBytes + kChunkFrameBytes + 13;
    // 8 + 12 + 13 = 33 bytes stay in front of the new chunks.
    return png.left(afterHeader) + chunks + png.mid(afterHeader);
}

} // namespace pngChunks
