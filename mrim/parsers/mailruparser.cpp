/*
 * Reads the fixed header of one packet, stores it in the packet and passes the rest of the stream
 * to a body reader. The call that finds a whole header does all of this at once; later calls only
 * drive that child again, so a body may arrive over several calls. One object serves one packet,
 * as nothing here resets m_headerRead.
 */
#include "parsers/mailruparser.h"

#include "mrimpacketheader.h"
#include "parsers/mrimpacketparser.h"
#include <zyl/network/check.h>

namespace NZylNetwork::NMailRu {

CMailRuParser::CMailRuParser(XPacket<CMailRuParser>* a_packet)
    : m_packet(a_packet)
{
}

qint64 CMailRuParser::parse(QIODevice* a_device)
{
    if (!m_packet)
        throw CInvalidPacketException(QStringLiteral("There are no packet to parse. ") + ZYL_NETWORK_HERE);
    if (m_headerRead) {
        CParser::parse(a_device);
        return kMrimHeaderSize;
    }
    // Nothing is taken from a partial header, so the next call starts again at its first byte.
    if (a_device->bytesAvailable() < kMrimHeaderSize)
        return 0;
    mrim_packet_header_t header;
    for (quint32* field :
        { &header.magic, &header.proto, &header.seq, &header.msg, &header.dlen, &header.from, &header.fromport })
        *field = read<quint32>(a_device, false);
    for (uchar& byte : header.reserved)
        byte = read<uchar>(a_device, false);
    m_packet->appendValue(header, kMrimHeaderValue);
    m_headerRead = true;
    // Tested before the body reader exists, so no byte of an oversized body is collected.
    if (header.dlen > kMaxMrimBody) {
        qCWarning(networkLog) << "An MRIM header announces a body of" << header.dlen << "bytes; the connection ends";
        throw CProtocolFatalException();
    }
    appendChild(std::make_unique<CMrimPacketParser>(m_packet));
    CParser::parse(a_device);
    return kMrimHeaderSize;
}

} // namespace NZylNetwork::NMailRu
