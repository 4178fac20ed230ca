#pragma once

#include "parsers/mailruparser.h"

#include <zyl/network/coder.h>

namespace NZylNetwork::NMailRu {

// The base of every MRIM packet writer: a writer builds the body in memory
// and ends with writeMrimData.
class CMrimCoder : public CCoder
{
public:
    explicit CMrimCoder(XPacket<CMailRuParser>* a_packet);

    XPacket<CMailRuParser>* packet() const { return m_packet; }

    // The packet's header with dlen set to the body's size, then the body;
    // answers 44 plus the body's size.
    qint64 writeMrimData(QIODevice* a_device, QByteArray const& a_body);

    // One LPS: UTF-16LE without a byte-order mark when a_unicode, else
    // Windows-1251; answers 4 plus the encoded size.
    static qint64 writeMrimString(QIODevice* a_device, QString const& a_text, bool a_unicode);
    // One LPS of the bytes as they are.
    static qint64 writeMrimBytes(QIODevice* a_device, QByteArray const& a_bytes);

private:
    XPacket<CMailRuParser>* m_packet;
};

// The writer of packets without a body.
class CMrimSimpleCoder : public CMrimCoder
{
public:
    using CMrimCoder::CMrimCoder;

    qint64 write(QIODevice* a_device) override;
};

// The hello (0x1001) and the ping (0x1006) have no body.
using CMrimHelloCoder = CMrimSimpleCoder;
using CPingCoder = CMrimSimpleCoder;

} // namespace NZylNetwork::NMailRu
