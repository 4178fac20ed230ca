// The readers of MRIM file transfers. The first byte picks one: the body of
// an offer (0x1026) or of an acknowledgement (0x1027), read whole, with the
// offer's texts split into entries; or the peer's hello or file-request
// lines, taken read by read (each read a length byte and that many bytes)
// as the listening side takes them, line after line.
#include "support/input.h"

#include "mrimcommands.h"
#include "mrimconstants.h"
#include "mrimpacketheader.h"
#include "parsers/mrimpacketparser.h"
#include "requests/mrimgetfilerequest.h"
#include "transferline.h"
#include <zyl/network/protocolexceptions.h>

#include <QBuffer>

#include <memory>

namespace {

using namespace NZylNetwork::NMailRu;

void readBody(quint32 a_command, QByteArray a_body)
{
    mrim_packet_header_t header;
    header.msg = a_command;
    header.dlen = quint32(a_body.size());
    NZylNetwork::XPacket<CMailRuParser> packet;
    packet.appendValue(header, kMrimHeaderValue);
    std::unique_ptr<CMailRuParser> const reader = CMrimPacketParser::parserFor(header, &packet);
    QBuffer device(&a_body);
    device.open(QIODevice::ReadOnly);
    try {
        reader->parse(&device);
    } catch (NZylNetwork::CProtocolException const&) {
        // A body cut short: the socket ends the connection.
        return;
    }
    if (a_command == kMrimFileTransfer) {
        CGetFileRequest::parseFiles(packet.value<QString>(kMrimTransferFileListValue));
        CGetFileRequest::parseSockets(packet.value<QString>(kMrimTransferAddressesValue));
    }
}

void readLines(CTransferLine::Kind a_kind, QByteArray const& a_reads)
{
    auto line = std::make_unique<CTransferLine>(a_kind);
    for (int at = 0; at < a_reads.size();) {
        int const length = uchar(a_reads.at(at));
        QByteArray const read = a_reads.mid(at + 1, length);
        at += 1 + length;
        if (line->append(read) != CTransferLine::State::Complete)
            continue;
        QStringList const words = transferLineWords(line->text());
        isHelloOf(words, QStringLiteral("bob@mail.ru"));
        QByteArray const rest = line->rest();
        line = std::make_unique<CTransferLine>(a_kind);
        line->append(rest);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* a_data, std::size_t a_size)
{
    QByteArray input = fuzz::bytes(a_data, a_size);
    if (input.isEmpty())
        return 0;
    uchar const choice = uchar(input.at(0)) % 4;
    input.remove(0, 1);
    switch (choice) {
    case 0:
        readBody(kMrimFileTransfer, input);
        break;
    case 1:
        readBody(kMrimFileTransferAck, input);
        break;
    case 2:
        readLines(CTransferLine::Kind::Hello, input);
        break;
    default:
        readLines(CTransferLine::Kind::Request, input);
        break;
    }
    return 0;
}
