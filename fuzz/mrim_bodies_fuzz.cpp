// The MRIM body readers on one complete body each: the first byte picks the
// command whose reader runs, the rest is the body. A contact list's records
// are then read to their end in slices, as the connection takes them.
#include "support/input.h"

#include "mrimcommands.h"
#include "mrimconstants.h"
#include "mrimpacketheader.h"
#include "parsers/mrimcontactlistparser.h"
#include "parsers/mrimpacketparser.h"
#include <zyl/network/protocolexceptions.h>

#include <QBuffer>

#include <iterator>
#include <memory>

namespace {

using namespace NZylNetwork::NMailRu;

// Small, so that a short input still spans several slices.
constexpr int kRecordsPerSlice = 3;

constexpr quint32 kCommands[] = { kMrimHelloAck, kMrimConnectionParams, kMrimLoginAck, kMrimLoginReject, kMrimLogout,
    kMrimUserStatus, kMrimContactList, kMrimMessageAck, kMrimMessageStatus, kMrimAddContactAck, kMrimModifyContactAck,
    kMrimOfflineMessageAck, kMrimUserInfo, kMrimAnketaInfo, kMrimMailboxStatus, kMrimNewMail, kMrimMailKey };

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* a_data, std::size_t a_size)
{
    QByteArray body = fuzz::bytes(a_data, a_size);
    if (body.isEmpty())
        return 0;
    mrim_packet_header_t header;
    header.msg = kCommands[uchar(body.at(0)) % std::size(kCommands)];
    body.remove(0, 1);
    header.dlen = quint32(body.size());
    NZylNetwork::XPacket<CMailRuParser> packet;
    packet.appendValue(header, kMrimHeaderValue);
    std::unique_ptr<CMailRuParser> const reader = CMrimPacketParser::parserFor(header, &packet);
    if (!reader)
        return 0;
    QBuffer device(&body);
    device.open(QIODevice::ReadOnly);
    try {
        reader->parse(&device);
        if (packet.contains(kMrimListBodyValue)) {
            CMrimContactListReader records(packet.value<MrimContactListBody>(kMrimListBodyValue));
            while (!records.atEnd())
                records.next(kRecordsPerSlice);
        }
    } catch (NZylNetwork::CProtocolException const&) {
        // A body cut short: the socket ends the connection.
    }
    return 0;
}
