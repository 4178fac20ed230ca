/*
 * Assembles one proxy reply from a device that may deliver it in pieces. parse() reads a two-byte
 * length, gathers that many bytes in buffer() across calls, then has readReply() put the values
 * into the packet and marks it completed. A negative m_expectedLength means the length is still to
 * come.
 */
#include "parsers/arsparser.h"

#include <zyl/network/check.h>

#include <QBuffer>

namespace NZylNetwork::NOscar {

namespace {

constexpr unsigned short kArsRelayReply = 3;
// Version, command, reserved word and flags.
constexpr int kArsReplyFields = 10;
// A relay reply also holds the port and the address.
constexpr int kArsRelayReplyFields = kArsReplyFields + 6;

} // namespace

CArsParser::CArsParser(OftPacket* a_packet)
    : m_packet(a_packet)
{
}

qint64 CArsParser::parse(QIODevice* a_device)
{
    qint64 taken = 0;
    if (m_expectedLength < 0) {
        // A lone first byte stays on the device until the second arrives.
        if (a_device->bytesAvailable() < 2)
            return 0;
        m_expectedLength = read<unsigned short>(a_device, true);
        taken = 2;
        // readReply() reads 2 + 2 + 6 bytes whatever the command, so a shorter frame would run
        // out.
        if (m_expectedLength < kArsReplyFields)
            throw CInvalidPacketException(
                QStringLiteral("A proxy reply of %1 bytes. ").arg(m_expectedLength) + ZYL_NETWORK_HERE);
    }
    // Never takes more than the reply needs: with length 16, 5 bytes held and 20 waiting, it reads
    // 11 and leaves 9.
    qint64 const wanted = m_expectedLength - buffer().size();
    QByteArray const piece = a_device->read(qMin(wanted, a_device->bytesAvailable()));
    buffer() += piece;
    taken += piece.size();
    if (buffer().size() == m_expectedLength) {
        QBuffer frame(&buffer());
        frame.open(QIODevice::ReadOnly);
        readReply(&frame);
        m_packet->setCompleted();
    }
    return taken;
}

void CArsParser::readReply(QIODevice* a_frame)
{
    read<unsigned short>(a_frame, true); // the version
    unsigned short const command = read<unsigned short>(a_frame, true);
    readRawData(a_frame, 6); // reserved and flags
    m_packet->appendValue(command, NValues::Params);
    if (command != kArsRelayReply)
        return;
    // The port and address take 2 + 4 bytes more, 16 in all.
    if (m_expectedLength < kArsRelayReplyFields)
        throw CInvalidPacketException(QStringLiteral("A proxy relay reply without its address. ") + ZYL_NETWORK_HERE);
    m_packet->appendValue(read<unsigned short>(a_frame, true), NValues::Port);
    m_packet->appendValue(read<unsigned int>(a_frame, true), NValues::IpAddress);
}

} // namespace NZylNetwork::NOscar
