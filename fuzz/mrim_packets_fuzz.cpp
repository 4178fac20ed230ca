// The MRIM stream reader as the socket drives it, on bytes that arrive in
// pieces of the sizes the first byte picks, and the LPS text reader on the
// same bytes.
#include "support/input.h"

#include "parsers/mrimpacketparser.h"
#include <zyl/network/protocolexceptions.h>

#include <QBuffer>

#include <memory>

namespace {

using Packet = NZylNetwork::XPacket<NZylNetwork::NMailRu::CMailRuParser>;

void readStream(QByteArray const& a_stream, int a_piece)
{
    QByteArray arrived;
    QBuffer device(&arrived);
    device.open(QIODevice::ReadOnly);
    std::unique_ptr<Packet> packet;
    for (int offset = 0; offset < a_stream.size(); offset += a_piece) {
        arrived.append(a_stream.mid(offset, a_piece));
        bool progress = true;
        while (progress && device.bytesAvailable() > 0) {
            if (!packet) {
                packet = std::make_unique<Packet>();
                packet->setParser(std::make_unique<NZylNetwork::NMailRu::CMailRuParser>(packet.get()));
            }
            qint64 const before = device.bytesAvailable();
            try {
                progress = packet->parser()->parse(&device) > 0;
            } catch (NZylNetwork::CInvalidPacketException const&) {
                packet.reset();
                progress = device.bytesAvailable() < before;
                continue;
            }
            if (packet->isCompleted())
                packet.reset();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* a_data, std::size_t a_size)
{
    QByteArray const bytes = fuzz::bytes(a_data, a_size);
    int const piece = bytes.isEmpty() ? 1 : 1 + uchar(bytes.at(0)) % 64;
    try {
        readStream(bytes, piece);
    } catch (NZylNetwork::CProtocolException const&) {
        // A fatal fault ends the connection; the reader has done its part.
    }
    QByteArray text = bytes;
    QBuffer device(&text);
    device.open(QIODevice::ReadOnly);
    try {
        while (device.bytesAvailable() > 0)
            NZylNetwork::NMailRu::CMrimPacketParser::readMrimString(&device);
    } catch (NZylNetwork::CProtocolException const&) {
    }
    return 0;
}
