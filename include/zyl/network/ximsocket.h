#pragma once

#include <zyl/network/imsocket.h>
#include <zyl/network/packet.h>
#include <zyl/network/protocolexceptions.h>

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
        int queued = 0;
        bool progress = true;
        while (progress && bytesAvailable() > 0) {
            qint64 const before = bytesAvailable();
            try {
                if (!m_currentPacket)
                    m_currentPacket = std::make_unique<XPacket<P>>();
                if (!m_currentPacket->parser())
                    m_currentPacket->setParser(std::make_unique<P>(m_currentPacket.get()));
                progress = m_currentPacket->parser()->parse(this) > 0;
                if (m_currentPacket->isCompleted()) {
                    m_packets.push_back(std::move(m_currentPacket));
                    ++queued;
                    onNewPacket();
                }
            } catch (CInvalidPacketException const&) {
                // The packet in progress is dropped. The bytes it took are
                // gone, so the rest of this read is read at once rather than
                // waiting for more data.
                m_currentPacket.reset();
                progress = bytesAvailable() < before;
            }
        }
        return queued;
    }

private:
    std::deque<std::unique_ptr<XPacket<P>>> m_packets;
    std::unique_ptr<XPacket<P>> m_currentPacket;
};

} // namespace NZylNetwork
