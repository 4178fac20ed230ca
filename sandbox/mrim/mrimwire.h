#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The stand-in's own MRIM wire forms: the 44-byte little-endian header, UL
// and LPS. Written from the protocol, not from the client's code.
namespace NSandbox::NMrim {

constexpr int kHeaderSize = 44;

struct WirePacket
{
    quint32 seq = 0;
    quint32 msg = 0;
    quint32 dlen = 0;
    QByteArray body;
};

QByteArray ul(quint32 a_value);
// UTF-16LE without a byte-order mark, or Windows-1251.
QByteArray encoded(QString const& a_text, bool a_unicode);
QString decoded(QByteArray const& a_bytes, bool a_unicode);
QByteArray lps(QString const& a_text, bool a_unicode);
QByteArray lps(QByteArray const& a_bytes);
QByteArray packet(quint32 a_seq, quint32 a_msg, QByteArray const& a_body);

// Cuts the next whole packet off the front of a_stream; false, taking
// nothing, while it is incomplete.
bool takePacket(QByteArray& a_stream, WirePacket& a_packet);

// One field of a list record: a 'u' of the mask writes the number, an 's'
// the bytes as an LPS, any other letter nothing.
struct WireField
{
    quint32 number = 0;
    QByteArray bytes;
};
QByteArray record(QString const& a_mask, QList<WireField> const& a_fields);

// Reads UL and LPS fields off a body; once a field runs past the end every
// later read fails too.
class WireReader
{
public:
    explicit WireReader(QByteArray a_body);

    bool ul(quint32& a_value);
    bool lps(QByteArray& a_bytes);

private:
    QByteArray m_body;
    int m_offset = 0;
    bool m_failed = false;
};

} // namespace NSandbox::NMrim
