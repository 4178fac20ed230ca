/*
 * Writes a packet's stored header and a finished body to a device, and supplies the
 * length-prefixed fields that bodies are made of. The header's fields come from the packet, except
 * the length, which is taken from the body.
 */
#include "mrimcoder.h"

#include "mrimpacketheader.h"

#include <QTextCodec>
#include <QTextEncoder>

#include <memory>

namespace NZylNetwork::NMailRu {

CMrimCoder::CMrimCoder(XPacket<CMailRuParser>* a_packet)
    : m_packet(a_packet)
{
}

qint64 CMrimCoder::writeMrimData(QIODevice* a_device, QByteArray const& a_body)
{
    auto const header = m_packet->value<mrim_packet_header_t>(kMrimHeaderValue);
    // The order is the wire layout: seven fields of 4 bytes and the 16 reserved bytes make up the
    // 44 of kMrimHeaderSize.
    for (quint32 field :
        { header.magic, header.proto, header.seq, header.msg, quint32(a_body.size()), header.from, header.fromport })
        writeInteger(a_device, field, false);
    a_device->write(reinterpret_cast<char const*>(header.reserved.data()), kMrimReservedSize);
    a_device->write(a_body);
    return kMrimHeaderSize + a_body.size();
}

qint64 CMrimCoder::writeMrimString(QIODevice* a_device, QString const& a_text, bool a_unicode)
{
    QTextCodec* const codec = QTextCodec::codecForName(a_unicode ? "UTF-16LE" : "Windows-1251");
    if (!codec)
        throw CInvalidValueTypeException();
    std::unique_ptr<QTextEncoder> const encoder(codec->makeEncoder(QTextCodec::IgnoreHeader));
    return writeMrimBytes(a_device, encoder->fromUnicode(a_text));
}

qint64 CMrimCoder::writeMrimBytes(QIODevice* a_device, QByteArray const& a_bytes)
{
    // The prefix counts encoded bytes, not characters: "ab" in UTF-16LE is written as 4 and four
    // bytes, and the answer is 8.
    writeInteger(a_device, quint32(a_bytes.size()), false);
    a_device->write(a_bytes);
    return 4 + a_bytes.size();
}

qint64 CMrimSimpleCoder::write(QIODevice* a_device)
{
    return writeMrimData(a_device, QByteArray());
}

} // namespace NZylNetwork::NMailRu
