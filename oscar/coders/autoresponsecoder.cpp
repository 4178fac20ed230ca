/*
 * Writes the acknowledgement body from the cookie, channel and Uin of the packet, with numbers in
 * big-endian order.
 */
#include "coders/autoresponsecoder.h"

namespace NZylNetwork::NOscar {

namespace {

constexpr unsigned short kAutoResponseReason = 0x0003;

} // namespace

qint64 CAutoResponseCoder::write(QIODevice* a_device)
{
    quint64 const cookie = packet()->value<quint64>(NValues::Cookie);
    unsigned short const channel = packet()->value<unsigned short>(NValues::Channel);
    QByteArray const uin = packet()->value<QString>(NValues::Uin).toUtf8();
    // The integer types set the field widths: 8, 2 and 1 bytes, the name, then 2. A five-byte Uin
    // gives 18 bytes.
    return writeSnacData(a_device, gather([&](QIODevice* a_body) {
        writeInteger(a_body, cookie, true);
        writeInteger(a_body, channel, true);
        writeInteger(a_body, quint8(uin.size() & 0xFF), true);
        a_body->write(uin);
        writeInteger(a_body, kAutoResponseReason, true);
    }));
}

} // namespace NZylNetwork::NOscar
