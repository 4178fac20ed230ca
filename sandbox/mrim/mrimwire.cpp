/*
 * Builds and reads packets made of a fixed header and a body of 32-bit little-endian numbers and
 * length-prefixed byte strings. Received bytes pile up in a stream buffer, takePacket cuts one
 * whole packet off its front, and a WireReader then walks the body. A failed read makes all later
 * reads of that reader fail.
 */
#include "mrimwire.h"

#include <QTextCodec>

#include <utility>

namespace NSandbox::NMrim {

namespace {

constexpr quint32 kMagic = 0xDEADBEEF;
constexpr quint32 kVersion = 0x00010010;
constexpr int kDlenOffset = 16;
constexpr int kSeqOffset = 8;
constexpr int kMsgOffset = 12;

quint32 readUl(QByteArray const& a_bytes, int a_offset)
{
    quint32 value = 0;
    // The highest byte comes first into the value: 10 00 00 00 in hex gives 0x10. Without the
    // uchar cast a byte above 0x7F could be sign-extended and fill the upper bits with ones. The
    // caller makes sure that four bytes are there.
    for (int index = 3; index >= 0; --index)
        value = (value << 8) | uchar(a_bytes.at(a_offset + index));
    return value;
}

} // namespace

QByteArray ul(quint32 a_value)
{
    QByteArray bytes;
    for (int shift = 0; shift < 32; shift += 8)
        bytes.append(char((a_value >> shift) & 0xFF));
    return bytes;
}

QByteArray encoded(QString const& a_text, bool a_unicode)
{
    QTextCodec* const codec = QTextCodec::codecForName(a_unicode ? "UTF-16LE" : "Windows-1251");
    // IgnoreHeader keeps the codec from putting a byte order mark in front of UTF-16LE text.
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    return codec->fromUnicode(a_text.constData(), a_text.size(), &state);
}

QString decoded(QByteArray const& a_bytes, bool a_unicode)
{
    QTextCodec* const codec = QTextCodec::codecForName(a_unicode ? "UTF-16LE" : "Windows-1251");
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    return codec->toUnicode(a_bytes.constData(), a_bytes.size(), &state);
}

QByteArray lps(QString const& a_text, bool a_unicode)
{
    return lps(encoded(a_text, a_unicode));
}

QByteArray lps(QByteArray const& a_bytes)
{
    return ul(quint32(a_bytes.size())) + a_bytes;
}

QByteArray packet(quint32 a_seq, quint32 a_msg, QByteArray const& a_body)
{
    // Seven numbers and 16 zero bytes make a 44-byte header. The length in it counts the body
    // alone.
    return ul(kMagic) + ul(kVersion) + ul(a_seq) + ul(a_msg) + ul(quint32(a_body.size())) + ul(0) + ul(0)
        + QByteArray(16, '\0') + a_body;
}

bool takePacket(QByteArray& a_stream, WirePacket& a_packet)
{
    if (a_stream.size() < kHeaderSize)
        return false;
    quint32 const dlen = readUl(a_stream, kDlenOffset);
    // The sum is made in 64 bits so that a huge length cannot wrap round. An incomplete packet
    // leaves the stream untouched for a later call with more bytes.
    if (quint64(a_stream.size()) < quint64(kHeaderSize) + dlen)
        return false;
    a_packet.seq = readUl(a_stream, kSeqOffset);
    a_packet.msg = readUl(a_stream, kMsgOffset);
    a_packet.dlen = dlen;
    a_packet.body = a_stream.mid(kHeaderSize, int(dlen));
    a_stream.remove(0, kHeaderSize + int(dlen));
    return true;
}

QByteArray record(QString const& a_mask, QList<WireField> const& a_fields)
{
    QByteArray bytes;
    for (int position = 0; position < a_mask.size(); ++position) {
        // A position past the end of the list gives a default field, so a short list still fills
        // the mask. Other mask letters write nothing but use up their field.
        WireField const field = a_fields.value(position);
        if (a_mask.at(position) == QLatin1Char('u'))
            bytes += ul(field.number);
        else if (a_mask.at(position) == QLatin1Char('s'))
            bytes += lps(field.bytes);
    }
    return bytes;
}

WireReader::WireReader(QByteArray a_body)
    : m_body(std::move(a_body))
{
}

bool WireReader::ul(quint32& a_value)
{
    // The output is left alone on failure, so a caller's starting value stands.
    if (m_failed || m_body.size() - m_offset < 4) {
        m_failed = true;
        return false;
    }
    a_value = readUl(m_body, m_offset);
    m_offset += 4;
    return true;
}

bool WireReader::lps(QByteArray& a_bytes)
{
    quint32 length = 0;
    // The length is checked against what remains before it is used: 10 with 6 bytes left fails.
    // The comparison is unsigned, so a length above the int range fails as well.
    if (!ul(length) || quint32(m_body.size() - m_offset) < length) {
        m_failed = true;
        return false;
    }
    a_bytes = m_body.mid(m_offset, int(length));
    m_offset += int(length);
    return true;
}

} // namespace NSandbox::NMrim
