// The OSCAR stream reader as the socket drives it: the bytes a server sends
// arrive in pieces, and each piece is read as far as it goes, so that a frame
// or a body split anywhere is read as a whole one is.
#include "support/input.h"
#include "support/pieces.h"

#include "parsers/flapparser.h"

#include <zyl/network/xpacketstream.h>

#include <memory>

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* a_data, std::size_t a_size)
{
    using Packet = NZylNetwork::XPacket<NZylNetwork::NOscar::CFlapParser>;
    NZylNetwork::XPacketStream<NZylNetwork::NOscar::CFlapParser> stream;
    fuzz::deliverInPieces(fuzz::bytes(a_data, a_size), [&](QIODevice* a_device) {
        stream.read(a_device, [](std::unique_ptr<Packet>) {});
        return true;
    });
    return 0;
}
