/*
 * Collects one OFT frame from a device that may deliver it in pieces, then splits it into packet
 * values. parse reads the 6-byte prefix once it is there in full and gathers the body in buffer()
 * over later calls; m_expectedLength carries the frame's length between them. parsePacket runs
 * when the body is whole.
 */
#include "parsers/oftparser.h"

#include <zyl/network/check.h>

#include <QBuffer>

namespace NZylNetwork::NOscar {

namespace {

constexpr int kOftPrefixSize = 6;
constexpr int kOftChecksumBlockSize = 24;
constexpr int kOftIdentificationSize = 32;
constexpr int kOftFlagsBlockSize = 88;

} // namespace

// The packet is kept as a bare pointer and not deleted here, so it must outlive the parse calls.
COftParser::COftParser(OftPacket* a_packet)
    : m_packet(a_packet)
{
}

qint64 COftParser::parse(QIODevice* a_device)
{
    qint64 taken = 0;
    // A negative length means the prefix is still to come. With fewer than 6 bytes nothing is
    // taken, and the next call tries again.
    if (m_expectedLength < 0) {
        if (a_device->bytesAvailable() < kOftPrefixSize)
            return 0;
        readRawData(a_device, 3); // "OFT"
        // The version is an ASCII digit: '2' gives 2. A character below '0' wraps to a high value
        // and is refused below.
        auto const version = static_cast<unsigned char>(read<unsigned char>(a_device, true) - '0');
        unsigned short const length = read<unsigned short>(a_device, true);
        taken = kOftPrefixSize;
        if (version != 2 && version != 3) {
            ZYL_NETWORK_CHECK(false);
            throw CInvalidPacketException(
                QStringLiteral("An OFT frame of version %1. ").arg(version) + ZYL_NETWORK_HERE);
        }
        if (length < kOftFixedFields)
            throw CInvalidPacketException(QStringLiteral("An OFT frame of %1 bytes. ").arg(length) + ZYL_NETWORK_HERE);
        m_packet->appendValue(version, NValues::OftVersion);
        m_expectedLength = length;
    }
    // The frame's length includes the prefix: with a length of 256 and 100 bytes buffered, 150 are
    // wanted. Reading no more than that leaves what follows the frame on the device.
    qint64 const wanted = m_expectedLength - kOftPrefixSize - buffer().size();
    QByteArray const piece = a_device->read(qMin(wanted, a_device->bytesAvailable()));
    buffer() += piece;
    taken += piece.size();
    if (buffer().size() == m_expectedLength - kOftPrefixSize) {
        QBuffer body(&buffer());
        body.open(QIODevice::ReadOnly);
        parsePacket(&body);
        m_packet->setCompleted();
    }
    return taken;
}

void COftParser::parsePacket(QIODevice* a_body)
{
    // Version 3 has sizes of 8 bytes, version 2 of 4. In version 2 the fixed fields below take 186
    // bytes, which with the prefix makes kOftFixedFields.
    bool const wideSizes = m_packet->value<unsigned char>(NValues::OftVersion) != 2;
    auto const readSize
        = [&] { return wideSizes ? read<quint64>(a_body, true) : quint64(read<unsigned int>(a_body, true)); };
    m_packet->appendValue(read<unsigned short>(a_body, true), NValues::Type);
    m_packet->appendValue(read<quint64>(a_body, true), NValues::Cookie);
    readRawData(a_body, 4); // encryption and compression
    m_packet->appendValue(read<unsigned short>(a_body, true), NValues::Count);
    m_packet->appendValue(read<unsigned short>(a_body, true), NValues::FilesLeft);
    m_packet->appendValue(read<unsigned short>(a_body, true), NValues::PartsTotal);
    m_packet->appendValue(read<unsigned short>(a_body, true), NValues::PartsLeft);
    m_packet->appendValue(readSize(), NValues::TransferSize);
    m_packet->appendValue(readSize(), NValues::FileSize);
    m_packet->appendValue(read<unsigned int>(a_body, true), NValues::Timestamp);
    m_packet->appendValue(readRawData(a_body, kOftChecksumBlockSize), NValues::IdBlock);
    m_packet->appendValue(read<unsigned int>(a_body, true), NValues::Params);
    readRawData(a_body, kOftIdentificationSize);
    m_packet->appendValue(readRawData(a_body, kOftFlagsBlockSize), NValues::DummyBlock);
    m_packet->appendValue(read<unsigned int>(a_body, true), NValues::Charset);
    // The rest, of variable length, is stored as raw bytes.
    m_packet->appendValue(a_body->readAll(), NValues::MessageText);
}

} // namespace NZylNetwork::NOscar
