// The readers of a peer file connection on bytes a peer or the rendezvous
// proxy sends: OFT frames one after another until one cannot be read, then
// the same bytes as proxy replies.
#include "support/input.h"

#include "parsers/arsparser.h"
#include "parsers/oftparser.h"

#include <QBuffer>

namespace {

template <class Reader> void readTransferFrames(QByteArray a_bytes)
{
    QBuffer device(&a_bytes);
    device.open(QIODevice::ReadOnly);
    try {
        while (device.bytesAvailable() > 0) {
            NZylNetwork::NOscar::OftPacket packet;
            Reader reader(&packet);
            while (!packet.isCompleted() && reader.parse(&device) > 0) { }
            if (!packet.isCompleted())
                return;
        }
    } catch (NZylNetwork::CProtocolException const&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* a_data, std::size_t a_size)
{
    QByteArray const bytes = fuzz::bytes(a_data, a_size);
    readTransferFrames<NZylNetwork::NOscar::COftParser>(bytes);
    readTransferFrames<NZylNetwork::NOscar::CArsParser>(bytes);
    return 0;
}
