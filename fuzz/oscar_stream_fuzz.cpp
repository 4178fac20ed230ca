// The OSCAR stream reader on bytes a server sends: every frame is read into
// a packet, with whatever its body readers make of it, or dropped.
#include "support/input.h"

#include "parsers/flapparser.h"

#include <zyl/network/xpacketstream.h>

#include <QBuffer>

#include <memory>

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* a_data, std::size_t a_size)
{
    using Packet = NZylNetwork::XPacket<NZylNetwork::NOscar::CFlapParser>;
    QByteArray bytes = fuzz::bytes(a_data, a_size);
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);
    NZylNetwork::XPacketStream<NZylNetwork::NOscar::CFlapParser> stream;
    stream.read(&device, [](std::unique_ptr<Packet>) {});
    return 0;
}
