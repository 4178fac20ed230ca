/*
 * Walks the blocks of a GIF without decoding a pixel, to learn how far the screen and the frames
 * reach. The function reads the header and then steps one cursor from block to block. Each read
 * moves the cursor's single position, so the calls must follow the order of the fields in the
 * format.
 */
#include "gifextent.h"

namespace paths {

namespace {

constexpr int kSignatureBytes = 6;
constexpr int kScreenBytes = 7;
constexpr char kExtension = 0x21;
constexpr char kFrame = 0x2c;
constexpr unsigned kColourTableFlag = 0x80;
constexpr unsigned kColourTableSizeBits = 0x07;

// Reads the bytes forward; every read past the end gives 0 and marks it.
class CGifCursor
{
public:
    explicit CGifCursor(QByteArray const& a_bytes)
        : m_bytes(a_bytes)
    {
    }

    bool atEnd() const { return m_at >= m_bytes.size(); }
    // Past the end the position is set beyond the size, so atEnd() stays true and loops over
    // damaged bytes stop.
    unsigned byte() { return atEnd() ? (m_at = m_bytes.size() + 1, 0u) : quint8(m_bytes.at(m_at++)); }
    int word()
    {
        // Read in its own statement, since the operands of | have no fixed order. The bytes 0x40
        // 0x01 give 320.
        unsigned const low = byte();
        return int(low | byte() << 8);
    }
    void skip(int a_count) { m_at += a_count; }
    void skipColourTable(unsigned a_flags)
    {
        // Entries take 3 bytes and number 2 to the power of bits + 1: size bits of 0 skip 6 bytes,
        // 7 skip 768.
        if (a_flags & kColourTableFlag)
            skip(3 << ((a_flags & kColourTableSizeBits) + 1));
    }
    void skipSubBlocks()
    {
        for (unsigned size = byte(); size != 0 && !atEnd(); size = byte())
            skip(int(size));
    }

private:
    QByteArray const& m_bytes;
    int m_at = 0;
};

} // namespace

QSize gifExtent(QByteArray const& a_bytes)
{
    if (a_bytes.size() < kSignatureBytes + kScreenBytes)
        return QSize();
    CGifCursor cursor(a_bytes);
    cursor.skip(kSignatureBytes);
    int width = cursor.word();
    int height = cursor.word();
    unsigned const flags = cursor.byte();
    // The background colour index and the pixel aspect ratio.
    cursor.skip(2);
    cursor.skipColourTable(flags);
    while (!cursor.atEnd()) {
        char const block = char(cursor.byte());
        if (block == kExtension) {
            cursor.byte();
            cursor.skipSubBlocks();
        } else if (block == kFrame) {
            int const left = cursor.word();
            int const top = cursor.word();
            int const frameWidth = cursor.word();
            int const frameHeight = cursor.word();
            unsigned const frameFlags = cursor.byte();
            // Both terms are 16-bit values, so the sum is at most 131070 and fits an int.
            width = qMax(width, left + frameWidth);
            height = qMax(height, top + frameHeight);
            cursor.skipColourTable(frameFlags);
            // The LZW code size stands ahead of the frame's data blocks.
            cursor.byte();
            cursor.skipSubBlocks();
        } else {
            // The trailer, or a block the decoder stops at.
            break;
        }
    }
    return QSize(width, height);
}

} // namespace paths
