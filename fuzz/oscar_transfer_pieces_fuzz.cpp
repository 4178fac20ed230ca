// The readers of a peer file connection as its socket drives them: OFT
// frames, then the same bytes as rendezvous proxy replies, arrive in pieces;
// each piece is read as far as it goes, and a frame that cannot be read ends
// the connection.
#include "support/input.h"
#include "support/pieces.h"

#include "parsers/arsparser.h"
#include "parsers/oftparser.h"
#include <zyl/network/protocolexceptions.h>

#include <memory>

namespace {

template <class Reader> void readTransferFrames(QByteArray const& a_input)
{
    std::unique_ptr<NZylNetwork::NOscar::OftPacket> packet;
    std::unique_ptr<Reader> reader;
    fuzz::deliverInPieces(a_input, [&](QIODevice* a_device) {
        while (a_device->bytesAvailable() > 0) {
            if (!packet) {
                packet = std::make_unique<NZylNetwork::NOscar::OftPacket>();
                reader = std::make_unique<Reader>(packet.get());
            }
            qint64 taken = 0;
            try {
                taken = reader->parse(a_device);
            } catch (NZylNetwork::CProtocolException const&) {
                return false;
            }
            if (packet->isCompleted())
                packet.reset();
            else if (taken == 0)
                break;
        }
        return true;
    });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* a_data, std::size_t a_size)
{
    QByteArray const input = fuzz::bytes(a_data, a_size);
    readTransferFrames<NZylNetwork::NOscar::COftParser>(input);
    readTransferFrames<NZylNetwork::NOscar::CArsParser>(input);
    return 0;
}
