#pragma once

#include "parsers/oftparser.h"

#include <zyl/network/coder.h>

namespace NZylNetwork::NOscar {

// Writes one OFT frame of the packet it holds, padded to 256 bytes at least.
class COftCoder : public CCoder
{
public:
    explicit COftCoder(OftPacket* a_packet);

    OftPacket* packet() const { return m_packet; }
    qint64 write(QIODevice* a_device) override;
    // The frame from offset 6 on.
    void writeFrameData(QIODevice* a_body);

private:
    OftPacket* m_packet;
};

// Writes one command of the rendezvous proxy: a create (2) or a join (4,
// with the relay's port).
class CArsCoder : public CCoder
{
public:
    explicit CArsCoder(OftPacket* a_packet);

    OftPacket* packet() const { return m_packet; }
    qint64 write(QIODevice* a_device) override;
    // The frame after its length word.
    void writeArsData(QIODevice* a_body);

private:
    OftPacket* m_packet;
};

} // namespace NZylNetwork::NOscar
