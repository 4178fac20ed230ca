/*
 * Builds file-transfer rendezvous messages: a proposal, a cancel or an accept. write puts the
 * cookie, channel and recipient around one data TLV, and writeRendezvousData selects the method
 * that fills its value by the packet's RendezvousType. All three start with the type word, the
 * cookie again and the file-transfer GUID; just the proposal goes on to addresses, port and, when
 * Items is present, the files.
 */
#include "coders/setuptransfercoder.h"

#include "oscarconstants.h"
#include <zyl/network/check.h>

#include <QStringList>

namespace NZylNetwork::NOscar {

namespace {

constexpr unsigned short kRendezvousChannel = 0x0002;
constexpr unsigned short kRendezvousDataTlv = 0x0005;
constexpr unsigned short kRendezvousProposal = 0;
constexpr unsigned short kRendezvousCancel = 1;
constexpr unsigned short kRendezvousAccept = 2;
constexpr unsigned short kFirstProposal = 1;
constexpr unsigned short kRendezvousFlagsValue = 0x0002;

} // namespace

qint64 CSetupTransferCoder::write(QIODevice* a_device)
{
    quint64 const cookie = packet()->value<quint64>(NValues::Cookie);
    QByteArray const uin = packet()->value<QString>(NValues::Uin).toUtf8();
    // The length of uin has a single byte, so a longer one is refused before anything is written.
    if (uin.size() > 0xFF)
        throw CInvalidPacketException(QStringLiteral("A screen name too long for an ICBM. ") + ZYL_NETWORK_HERE);
    QByteArray const rendezvous = gather([this](QIODevice* a_data) { writeRendezvousData(a_data); });
    return writeSnacData(a_device, gather([&](QIODevice* a_body) {
        writeInteger(a_body, cookie, true);
        writeInteger(a_body, kRendezvousChannel, true);
        writeInteger(a_body, quint8(uin.size()), true);
        a_body->write(uin);
        writeTlvRawData(a_body, kRendezvousDataTlv, rendezvous);
    }));
}

void CSetupTransferCoder::writeRendezvousData(QIODevice* a_device)
{
    switch (packet()->value<unsigned short>(NValues::RendezvousType)) {
    case kRendezvousProposal:
        writeRequest(a_device);
        break;
    case kRendezvousCancel:
        writeCancel(a_device);
        break;
    case kRendezvousAccept:
        writeAccept(a_device);
        break;
    // Any other type adds nothing, and the data TLV then goes out with an empty value.
    default:
        break;
    }
}

void CSetupTransferCoder::writeRequest(QIODevice* a_device)
{
    quint64 const cookie = packet()->value<quint64>(NValues::Cookie);
    unsigned short const number = packet()->value<unsigned short>(NValues::RequestCode);
    unsigned int const internalIp = packet()->value<unsigned int>(NValues::ClientIp);
    unsigned short const port = packet()->value<unsigned short>(NValues::Port);
    // Without a separate address to offer, the internal one fills both address TLVs.
    unsigned int const offeredIp
        = packet()->contains(NValues::IpAddress) ? packet()->value<unsigned int>(NValues::IpAddress) : internalIp;
    auto const u16
        = [](unsigned short a_value) { return gather([&](QIODevice* a_out) { writeInteger(a_out, a_value, true); }); };
    auto const u32
        = [](unsigned int a_value) { return gather([&](QIODevice* a_out) { writeInteger(a_out, a_value, true); }); };
    writeInteger(a_device, kRendezvousProposal, true);
    writeInteger(a_device, cookie, true);
    a_device->write(guid_file_send.toRfc4122());
    writeTlvRawData(a_device, 0x000A, u16(number));
    // The first proposal is marked by an empty TLV 0x000F; any other number carries 0x0014 in its
    // place.
    if (number == kFirstProposal)
        writeTlvEmpty(a_device, 0x000F);
    else
        writeTlvRawData(a_device, 0x0014, u16(0x000A));
    writeTlvRawData(a_device, 0x0002, u32(offeredIp));
    // The address again with its bits inverted: 0x0A000001 gives 0xF5FFFFFE.
    writeTlvRawData(a_device, 0x0016, u32(~offeredIp));
    writeTlvRawData(a_device, 0x0003, u32(internalIp));
    writeTlvRawData(a_device, 0x0005, u16(port));
    // The ~ works on int after promotion, so the cast cuts the result back to 16 bits: port 5190,
    // 0x1446, gives 0xEBB9.
    writeTlvRawData(a_device, 0x0017, u16(static_cast<unsigned short>(~port)));
    // Presence alone decides; a UseProxy holding false would write the TLV too.
    if (packet()->contains(NValues::UseProxy))
        writeTlvEmpty(a_device, 0x0010);
    writeTlvRawData(a_device, 0x0012, u16(kRendezvousFlagsValue));
    // A proposal without Items ends here and describes no files.
    if (!packet()->contains(NValues::Items))
        return;
    quint64 const total = packet()->value<quint64>(NValues::TransferSize);
    writeTlvRawData(a_device, 0x2711, gather([this](QIODevice* a_data) { writeServiceData(a_data); }));
    writeTlvRawData(a_device, 0x2712, QByteArray("us-ascii"));
    // All 64 bits of the total are here, while writeServiceData holds its low 32: 5 GiB appears
    // there as 1 GiB.
    writeTlvRawData(a_device, 0x2713, gather([&](QIODevice* a_out) { writeInteger(a_out, total, true); }));
    QByteArray const application = gather([](QIODevice* a_out) {
        writeInteger(a_out, quint16(0x022C), true);
        // Counts the 8 characters of FileXfer below.
        writeInteger(a_out, quint16(8), true);
        a_out->write("FileXfer");
    });
    writeTlvRawData(a_device, 0x2780, application);
}

// A cancel has no TLVs, just 2 + 8 + 16 = 26 bytes.
void CSetupTransferCoder::writeCancel(QIODevice* a_device)
{
    writeInteger(a_device, kRendezvousCancel, true);
    writeInteger(a_device, packet()->value<quint64>(NValues::Cookie), true);
    a_device->write(guid_file_send.toRfc4122());
}

void CSetupTransferCoder::writeAccept(QIODevice* a_device)
{
    writeInteger(a_device, kRendezvousAccept, true);
    writeInteger(a_device, packet()->value<quint64>(NValues::Cookie), true);
    a_device->write(guid_file_send.toRfc4122());
    writeTlvRawData(
        a_device, 0x0012, gather([](QIODevice* a_out) { writeInteger(a_out, kRendezvousFlagsValue, true); }));
}

void CSetupTransferCoder::writeServiceData(QIODevice* a_device)
{
    unsigned short const count = packet()->value<unsigned short>(NValues::Count);
    QStringList const names = packet()->value<QStringList>(NValues::Items);
    quint64 const total = packet()->value<quint64>(NValues::TransferSize);
    // 1 stands for a single file and 2 for any other count, 0 included.
    writeInteger(a_device, quint16(count == 1 ? 1 : 2), true);
    writeInteger(a_device, quint16(names.size()), true);
    writeInteger(a_device, quint32(total), true);
    // A name is written just when there is exactly one; for several the zero byte below follows
    // the total directly, as an empty name.
    if (names.size() == 1)
        a_device->write(names.first().toUtf8());
    writeInteger(a_device, quint8(0), true);
}

} // namespace NZylNetwork::NOscar
