#pragma once

#include <zyl/network/imsocket.h>
#include <zyl/network/packet.h>
#include <zyl/network/protocolexceptions.h>
#include <zyl/network/xpacketstream.h>

#include <deque>
#include <memory>

namespace NZylNetwork {

// A protocol socket whose frames are read by the top reader P: complete
// packets are queued and each is announced with newPacket(). While its owner
// leaves kWaitingBytes of packets queued (one more may pass it), nothing more
// is read: the bytes wait in the read buffer and then in the operating
// system, which holds the peer back, until a packet is taken.
template <class P> class XIMSocket : public CIMSocket
{
public:
    static constexpr qint64 kWaitingBytes = 256 * 1024;

    explicit XIMSocket(QObject* a_parent = nullptr)
        : CIMSocket(a_parent)
    {
    }

    bool hasPackets() const { return !m_packets.empty(); }
    // The bytes of the stream the queued packets took.
    qint64 waitingBytes() const { return m_waitingBytes; }

    // The oldest queued packet, now the caller's; CInsufficientDataException
    // when none waits.
    std::unique_ptr<XPacket<P>> takePacket()
    {
        if (m_packets.empty())
            throw CInsufficientDataException();
        bool const wasFull = isFull();
        Waiting taken = std::move(m_packets.front());
        m_packets.pop_front();
        m_waitingBytes -= taken.bytes;
        if (wasFull && !isFull())
            readLater();
        return std::move(taken.packet);
    }

protected:
    int parseData() override
    {
        if (isFull())
            return 0;
        ReadSlice slice(*this);
        qint64 mark = bytesAvailable();
        int const delivered = m_stream.read(
            this,
            [this, &mark](std::unique_ptr<XPacket<P>> a_packet) {
                qint64 const left = bytesAvailable();
                qint64 const bytes = m_partBytes + mark - left;
                mark = left;
                m_partBytes = 0;
                m_waitingBytes += bytes;
                m_packets.push_back({ std::move(a_packet), bytes });
                onNewPacket();
            },
            [this, &slice] { return !isFull() && slice.goOn(); });
        // The start of a packet still being read.
        m_partBytes += mark - bytesAvailable();
        return delivered;
    }

private:
    struct Waiting
    {
        std::unique_ptr<XPacket<P>> packet;
        qint64 bytes;
    };

    bool isFull() const { return m_waitingBytes >= kWaitingBytes; }

    std::deque<Waiting> m_packets;
    qint64 m_waitingBytes = 0;
    qint64 m_partBytes = 0;
    XPacketStream<P> m_stream;
};

} // namespace NZylNetwork
