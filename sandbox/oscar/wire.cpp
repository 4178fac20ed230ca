/*
 * Turns numbers, TLVs, SNACs and frames into big-endian bytes and back. Writing nests from the
 * inside out: TLVs make up a SNAC's body, snacBytes puts the SNAC header before it, and frameBytes
 * wraps the result. Reading goes the other way, with FrameReader cutting frames out of a stream
 * that may arrive in pieces, and readSnac and readTlvs taking their contents apart. Apart from the
 * bytes a FrameReader still holds, nothing is kept between calls.
 */
#include "wire.h"

#include <QtEndian>

namespace sandbox::oscar {

namespace {

constexpr char kStart = 0x2A;
constexpr int kFrameHeader = 6;
constexpr int kSnacHeader = 10;

} // namespace

QByteArray u16(quint16 a_value)
{
    QByteArray bytes(2, '\0');
    qToBigEndian(a_value, bytes.data());
    return bytes;
}

QByteArray u32(quint32 a_value)
{
    QByteArray bytes(4, '\0');
    qToBigEndian(a_value, bytes.data());
    return bytes;
}

// The caller must make sure that two bytes exist at the offset, as nothing is checked here.
quint16 readU16(QByteArray const& a_bytes, int a_offset)
{
    return qFromBigEndian<quint16>(a_bytes.constData() + a_offset);
}

QByteArray tlv(quint16 a_type, QByteArray const& a_value)
{
    return u16(a_type) + u16(quint16(a_value.size())) + a_value;
}

Tlvs readTlvs(QByteArray const& a_bytes)
{
    Tlvs tlvs;
    int offset = 0;
    while (offset + 4 <= a_bytes.size()) {
        int const length = readU16(a_bytes, offset + 2);
        if (offset + 4 + length > a_bytes.size())
            break;
        // Inserting replaces an earlier value, so of two TLVs of one type the later is kept.
        tlvs.insert(readU16(a_bytes, offset), a_bytes.mid(offset + 4, length));
        offset += 4 + length;
    }
    return tlvs;
}

QByteArray frameBytes(Frame const& a_frame)
{
    QByteArray bytes(1, kStart);
    bytes += char(a_frame.channel);
    return bytes + u16(a_frame.sequence) + u16(quint16(a_frame.body.size())) + a_frame.body;
}

QByteArray snacBytes(Snac const& a_snac)
{
    return u16(a_snac.family) + u16(a_snac.subtype) + u16(a_snac.flags) + u32(a_snac.requestId) + a_snac.body;
}

// On false, a_snac is left untouched.
bool readSnac(QByteArray const& a_body, Snac* a_snac)
{
    if (a_body.size() < kSnacHeader)
        return false;
    a_snac->family = readU16(a_body, 0);
    a_snac->subtype = readU16(a_body, 2);
    a_snac->flags = readU16(a_body, 4);
    a_snac->requestId = qFromBigEndian<quint32>(a_body.constData() + 6);
    a_snac->body = a_body.mid(kSnacHeader);
    return true;
}

// Takes out at most one frame a call, so a caller repeats it until it returns false.
bool FrameReader::next(Frame* a_frame)
{
    int const start = m_pending.indexOf(kStart);
    if (start < 0) {
        m_pending.clear();
        return false;
    }
    m_pending.remove(0, start);
    if (m_pending.size() < kFrameHeader)
        return false;
    int const length = readU16(m_pending, 4);
    // An incomplete frame stays pending until more is fed: a length of 10 needs 16 bytes in all.
    if (m_pending.size() < kFrameHeader + length)
        return false;
    a_frame->channel = quint8(m_pending.at(1));
    a_frame->sequence = readU16(m_pending, 2);
    a_frame->body = m_pending.mid(kFrameHeader, length);
    m_pending.remove(0, kFrameHeader + length);
    return true;
}

} // namespace sandbox::oscar
