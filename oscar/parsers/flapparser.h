#pragma once

#include "oscarheaders.h"

#include <zyl/network/packet.h>
#include <zyl/network/parser.h>

namespace NZylNetwork::NOscar {

// The top reader of an OSCAR stream, one per frame: it reads the FLAP header
// and then drives the body reader of the frame's channel. Every OSCAR reader
// derives from it for the packet it fills and the TLV readers.
class CFlapParser : public CParser
{
public:
    explicit CFlapParser(XPacket<CFlapParser>* a_packet);

    // 0 until a whole header is available, 6 for the call that reads it,
    // then what the body reader takes.
    qint64 parse(QIODevice* a_device) override;

    XPacket<CFlapParser>* packet() const { return m_packet; }

    static _TLV_HEADER readTlvHeader(QIODevice* a_device, bool a_bigEndian);
    // Exactly a_count TLVs.
    static TlvList readTlvNList(QIODevice* a_device, unsigned short a_count, bool a_bigEndian);
    // The TLVs of the next a_size bytes; -1 for every byte available.
    static TlvList readTlvList(QIODevice* a_device, qint64 a_size, bool a_bigEndian);

private:
    qint64 runBodyReader(QIODevice* a_device);

    XPacket<CFlapParser>* m_packet;
    bool m_headerRead = false;
};

} // namespace NZylNetwork::NOscar
