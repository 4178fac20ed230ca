#pragma once

#include <QByteArray>
#include <QMap>

// The stand-in's own reading and writing of OSCAR bytes, written apart from
// the client's so that a test of one against the other proves something.
namespace sandbox::oscar {

struct Frame
{
    quint8 channel = 0;
    quint16 sequence = 0;
    QByteArray body;
};

struct Snac
{
    quint16 family = 0;
    quint16 subtype = 0;
    quint16 flags = 0;
    quint32 requestId = 0;
    QByteArray body;
};

using Tlvs = QMap<quint16, QByteArray>;

// The TLV that carries the sign-on cookie, from the login to the BOS server.
inline constexpr quint16 kCookieTlv = 0x0006;

QByteArray u16(quint16 a_value);
QByteArray u32(quint32 a_value);
quint16 readU16(QByteArray const& a_bytes, int a_offset);
QByteArray tlv(quint16 a_type, QByteArray const& a_value);
// The TLVs of a_bytes up to the first one cut short.
Tlvs readTlvs(QByteArray const& a_bytes);

QByteArray frameBytes(Frame const& a_frame);
// Channel-2 frame body of a SNAC.
QByteArray snacBytes(Snac const& a_snac);
// False when the body is shorter than a SNAC header.
bool readSnac(QByteArray const& a_body, Snac* a_snac);

// Cuts a byte stream into frames; bytes before a start byte are skipped.
class FrameReader
{
public:
    void feed(QByteArray const& a_bytes) { m_pending += a_bytes; }
    bool next(Frame* a_frame);

private:
    QByteArray m_pending;
};

} // namespace sandbox::oscar
