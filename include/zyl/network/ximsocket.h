#pragma once

#include <zyl/network/imsocket.h>
#include <zyl/network/packet.h>
#include <zyl/network/protocolexceptions.h>
#include <zyl/network/xpacketstream.h>

#include <deque>
#include <memory>

namespace NZylNetwork {

// A protocol socket whose frames are read by the top reader P: complete
// packets are queued and each is announced with newPacket().
template <class P> class XIMSocket : public CIMSocket
{
public:
    explicit XIMSocket(QObject* a_parent = nullptr)
        : CIMSocket(a_parent)
    {
    }

    bool hasPackets() const { return !m_packets.empty(); }

    // The oldest queued packet, now the caller's; CInsufficientDataException
    // when none waits.
    std::unique_ptr<XPacket<P>> takePacket()
    {
        if (m_packets.empty())
            throw CInsufficientDataException();
        std::unique_ptr<XPacket<P>> packet = std::move(m_packets.front());
        m_packets.pop_front();
        return packet;
    }

protected:
    int parseData() override
    {
        ReadSlice slice(*this);
        return m_stream.read(
            this,
            [this](std::unique_ptr<XPacket<P>> a_packet) {
                m_packets.push_back(std::move(a_packet));
                onNewPacket();
            },
            [&slice] { return slice.goOn(); });
    }

private:
    std::deque<std::unique_ptr<XPacket<P>>> m_packets;
    XPacketStream<P> m_stream;
};

} // namespace NZylNetwork
