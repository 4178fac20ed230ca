#pragma once

#include <zyl/network/packet.h>
#include <zyl/network/protocolexceptions.h>

#include <QIODevice>

#include <memory>
#include <utility>

namespace NZylNetwork {

// Turns a byte stream into packets, each filled by its own top reader P. A
// packet may span several reads; a frame that cannot be read is dropped and
// the stream goes on after the bytes it took.
template <class P> class XPacketStream
{
public:
    // Reads what a_device has; each completed packet is handed to a_deliver
    // at once, in order. Returns how many were.
    template <class Deliver> int read(QIODevice* a_device, Deliver&& a_deliver)
    {
        return read(a_device, std::forward<Deliver>(a_deliver), [] { return true; });
    }

    // The same, asking a_goOn after each packet while bytes remain: false
    // leaves the rest for a later read.
    template <class Deliver, class GoOn> int read(QIODevice* a_device, Deliver&& a_deliver, GoOn&& a_goOn)
    {
        int delivered = 0;
        bool progress = true;
        while (progress && a_device->bytesAvailable() > 0) {
            if (delivered > 0 && !a_goOn())
                break;
            qint64 const before = a_device->bytesAvailable();
            try {
                if (!m_current) {
                    m_current = std::make_unique<XPacket<P>>();
                    m_current->setParser(std::make_unique<P>(m_current.get()));
                }
                progress = m_current->parser()->parse(a_device) > 0;
                if (m_current->isCompleted()) {
                    ++delivered;
                    a_deliver(std::move(m_current));
                }
            } catch (CInvalidPacketException const&) {
                // The bytes the dropped packet took are gone, so the rest of
                // this read is read at once rather than waiting for more data.
                m_current.reset();
                progress = a_device->bytesAvailable() < before;
            }
        }
        return delivered;
    }

private:
    std::unique_ptr<XPacket<P>> m_current;
};

} // namespace NZylNetwork
