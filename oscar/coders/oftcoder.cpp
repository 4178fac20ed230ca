/*
 * Serialises file-transfer frames and proxy commands. Each coder's write gathers the body through
 * its own data method, works out the length from the finished body and passes the whole frame to
 * the device in one write, so an exception along the way leaves the device untouched. The two
 * length words differ: the OFT one counts the 6 bytes before the body, the proxy one does not
 * count itself.
 */
#include "coders/oftcoder.h"

#include "coders/flapcoder.h"
#include "oscarconstants.h"
#include <zyl/network/check.h>

namespace NZylNetwork::NOscar {

namespace {

constexpr int kOftPaddedBody = 250;
constexpr int kOftChecksumBytes = 24;
constexpr int kOftIdentificationBytes = 32;
constexpr int kOftFlagsBytes = 88;
constexpr unsigned short kArsVersion = 0x044A;
constexpr unsigned short kArsJoin = 4;
constexpr unsigned short kArsCapabilityTlv = 0x0001;

QByteArray oftDefaultFlags()
{
    QByteArray flags(kOftFlagsBytes, '\0');
    flags[0] = '\x20';
    flags[1] = '\x1C';
    flags[2] = '\x11';
    return flags;
}

} // namespace

// The packet is kept by pointer and not owned, so it has to outlive the coder.
COftCoder::COftCoder(OftPacket* a_packet)
    : m_packet(a_packet)
{
}

qint64 COftCoder::write(QIODevice* a_device)
{
    auto const version = m_packet->value<unsigned char>(NValues::OftVersion);
    QByteArray body = CFlapCoder::gather([this](QIODevice* a_body) { writeFrameData(a_body); });
    // With the default blocks a version 2 body is 186 bytes plus MessageText, so texts under 64
    // bytes are padded; version 3 has 194 and pads below 56. The padding comes before the length
    // is computed, which makes the smallest frame 250 + 6 = 256 bytes.
    if (body.size() < kOftPaddedBody)
        body.append(QByteArray(kOftPaddedBody - body.size(), '\0'));
    if (body.size() + 6 > 0xFFFF)
        throw CInvalidPacketException(QStringLiteral("An OFT frame too long for its length. ") + ZYL_NETWORK_HERE);
    QByteArray frame("OFT");
    // writeFrameData has checked that version is below 4, so this is one digit.
    frame.append(char('0' + version));
    frame.append(char((body.size() + 6) >> 8)).append(char((body.size() + 6) & 0xFF));
    frame.append(body);
    return a_device->write(frame);
}

void COftCoder::writeFrameData(QIODevice* a_body)
{
    auto const version = m_packet->value<unsigned char>(NValues::OftVersion);
    ZYL_NETWORK_CHECK(version < 4);
    // Version 2 has 32-bit sizes and version 3 64-bit ones; for 0 and 1 both size fields are left
    // out, which moves the later fields forward.
    auto const writeSize = [&](quint64 a_size) {
        if (version == 2)
            writeInteger(a_body, quint32(a_size), true);
        else if (version == 3)
            writeInteger(a_body, a_size, true);
    };
    writeInteger(a_body, m_packet->value<unsigned short>(NValues::Type), true);
    writeInteger(a_body, m_packet->value<quint64>(NValues::Cookie), true);
    writeInteger(a_body, quint32(0), true); // no encryption, no compression
    writeInteger(a_body, m_packet->value<unsigned short>(NValues::Count), true);
    writeInteger(a_body, m_packet->value<unsigned short>(NValues::FilesLeft), true);
    writeInteger(a_body, m_packet->value<unsigned short>(NValues::PartsTotal), true);
    writeInteger(a_body, m_packet->value<unsigned short>(NValues::PartsLeft), true);
    writeSize(m_packet->value<quint64>(NValues::TransferSize));
    writeSize(m_packet->value<quint64>(NValues::FileSize));
    writeInteger(a_body, m_packet->value<unsigned int>(NValues::Timestamp), true);
    a_body->write(m_packet->contains(NValues::IdBlock) ? m_packet->value<QByteArray>(NValues::IdBlock)
                                                       : QByteArray(kOftChecksumBytes, '\0'));
    writeInteger(a_body, m_packet->value<unsigned int>(NValues::Params), true);
    QByteArray identification("Cool FileXfer");
    // 13 characters and 19 zeros fill the 32 bytes.
    identification.append(QByteArray(kOftIdentificationBytes - identification.size(), '\0'));
    a_body->write(identification);
    a_body->write(
        m_packet->contains(NValues::DummyBlock) ? m_packet->value<QByteArray>(NValues::DummyBlock) : oftDefaultFlags());
    writeInteger(a_body, m_packet->value<unsigned int>(NValues::Charset), true);
    // MessageText has no length of its own, so it comes last, ended by the padding or by the end
    // of the frame.
    a_body->write(m_packet->value<QByteArray>(NValues::MessageText));
}

CArsCoder::CArsCoder(OftPacket* a_packet)
    : m_packet(a_packet)
{
}

qint64 CArsCoder::write(QIODevice* a_device)
{
    QByteArray const body = CFlapCoder::gather([this](QIODevice* a_body) { writeArsData(a_body); });
    QByteArray frame;
    // A 9-byte uin in a create command gives 48 bytes, written as 00 30. With uin held to 255
    // bytes a join reaches 296 at most, so the word cannot overflow.
    frame.append(char(body.size() >> 8)).append(char(body.size() & 0xFF)).append(body);
    return a_device->write(frame);
}

void CArsCoder::writeArsData(QIODevice* a_body)
{
    auto const command = m_packet->value<unsigned short>(NValues::Type);
    QByteArray const uin = m_packet->value<QString>(NValues::Uin).toUtf8();
    quint64 const cookie = m_packet->value<quint64>(NValues::Cookie);
    if (uin.size() > 0xFF)
        throw CInvalidPacketException(
            QStringLiteral("A screen name too long for a proxy command. ") + ZYL_NETWORK_HERE);
    writeInteger(a_body, kArsVersion, true);
    writeInteger(a_body, command, true);
    writeInteger(a_body, quint16(0), true);
    writeInteger(a_body, quint32(0), true);
    writeInteger(a_body, quint8(uin.size()), true);
    a_body->write(uin);
    // Only a join carries the port, which puts the cookie 2 bytes further on.
    if (command == kArsJoin)
        writeInteger(a_body, m_packet->value<unsigned short>(NValues::Port), true);
    writeInteger(a_body, cookie, true);
    writeInteger(a_body, kArsCapabilityTlv, true);
    writeInteger(a_body, quint16(16), true);
    a_body->write(guid_file_send.toRfc4122());
}

} // namespace NZylNetwork::NOscar
