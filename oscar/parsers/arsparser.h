#pragma once

#include "parsers/oftparser.h"

namespace NZylNetwork::NOscar {

// Reads one reply of the rendezvous proxy: the command into value 12, and
// for a command 3 the relay's port and address. A reply shorter than the
// fields it must hold is refused with CInvalidPacketException.
class CArsParser : public CParser
{
public:
    explicit CArsParser(OftPacket* a_packet);

    qint64 parse(QIODevice* a_device) override;

private:
    void readReply(QIODevice* a_frame);

    OftPacket* m_packet;
    int m_expectedLength = -1;
};

} // namespace NZylNetwork::NOscar
