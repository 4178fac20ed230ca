/*
 * Composes a status update from up to three independent blocks. write picks them by the presence
 * of values in the packet, in a fixed order, and gathers them into one SNAC body; with none
 * present the body is empty. The extended status is nested, its items being gathered before the
 * TLV that needs their total length.
 */
#include "coders/setstatuscoder.h"

namespace NZylNetwork::NOscar {

namespace {

constexpr unsigned short kStatusTlv = 0x0006;
constexpr unsigned short kStatusWordTlv = 0x0008;
constexpr unsigned short kStatusFlagsTlv = 0x001F;
constexpr unsigned short kDirectConnectionTlv = 0x000C;
constexpr unsigned short kExtendedStatusTlv = 0x001D;
constexpr unsigned short kStatusTextItem = 0x0002;
constexpr unsigned char kStatusTextFlags = 0x04;
constexpr unsigned short kMoodItem = 0x000E;
constexpr unsigned short kDirectConnectionVersion = 0x0009;
constexpr unsigned int kDirectConnectionTail = 0x34AC0000;

QByteArray word(unsigned short a_value)
{
    QByteArray bytes(2, '\0');
    qToBigEndian(a_value, bytes.data());
    return bytes;
}

// a_text's UTF-8 bytes, cut at a character boundary to at most a_limit bytes.
QByteArray utf8Within(QString const& a_text, int a_limit)
{
    QByteArray bytes = a_text.toUtf8();
    if (bytes.size() <= a_limit)
        return bytes;
    // at(end) is valid because the text is longer than the limit here. Stepping back over
    // continuation bytes ends on the first byte of the character that would be split: with a limit
    // of 251 and a 3-byte character at 250 to 252, end goes from 251 to 250 and the whole
    // character is dropped.
    int end = a_limit;
    while (end > 0 && (uchar(bytes.at(end)) & 0xC0) == 0x80)
        --end;
    bytes.truncate(end);
    return bytes;
}

QString optionalText(XPacket<CFlapParser> const& a_packet, NValues::ValueName a_name)
{
    return a_packet.contains(a_name) ? a_packet.value<QString>(a_name) : QString();
}

} // namespace

qint64 CSetStatusCoder::write(QIODevice* a_device)
{
    return writeSnacData(a_device, gather([this](QIODevice* a_body) {
        if (packet()->contains(NValues::Status))
            writeStatusBlock(a_body);
        // Only the presence of Params counts, its value is not read.
        if (packet()->contains(NValues::Params))
            writeDcInfoBlock(a_body);
        if (packet()->contains(NValues::StatusIcon) || packet()->contains(NValues::StatusText))
            writeExStatusBlock(a_body);
    }));
}

qint64 CSetStatusCoder::writeStatusBlock(QIODevice* a_body)
{
    unsigned int const status = packet()->value<unsigned int>(NValues::Status);
    QByteArray statusBytes(4, '\0');
    qToBigEndian(status, statusBytes.data());
    qint64 written = writeTlvRawData(a_body, kStatusTlv, statusBytes, true);
    // The low 16 bits of the status are repeated: 0x00010020 gives 0x0020 here.
    written += writeTlvRawData(a_body, kStatusWordTlv, word(status & 0xFFFF), true);
    return written + writeTlvRawData(a_body, kStatusFlagsTlv, word(0), true);
}

qint64 CSetStatusCoder::writeDcInfoBlock(QIODevice* a_body)
{
    QByteArray const info = gather([](QIODevice* a_info) {
        // No address or port of this host is ever sent.
        writeInteger(a_info, 0u, true);
        writeInteger(a_info, 0u, true);
        writeInteger(a_info, quint8(0), true);
        writeInteger(a_info, kDirectConnectionVersion, true);
        writeInteger(a_info, kDirectConnectionCookie, true);
        writeInteger(a_info, kDirectConnectionTail, true);
        // These are 16 zero bytes; with them the block has a fixed size of 4 + 4 + 1 + 2 + 4 + 4 +
        // 16 + 2 = 37 bytes.
        for (int zero = 0; zero < 4; ++zero)
            writeInteger(a_info, 0u, true);
        writeInteger(a_info, quint16(0), true);
    });
    return writeTlvRawData(a_body, kDirectConnectionTlv, info, true);
}

qint64 CSetStatusCoder::writeExStatusBlock(QIODevice* a_body)
{
    QByteArray const items = gather([this](QIODevice* a_value) { writeExDataBlock(a_value); });
    return writeTlvRawData(a_body, kExtendedStatusTlv, items, true);
}

qint64 CSetStatusCoder::writeExDataBlock(QIODevice* a_value)
{
    // A longer text would wrap its item's length byte, and the server would
    // misread the rest of the TLV.
    QByteArray const text = utf8Within(optionalText(*packet(), NValues::StatusText), kMaxStatusTextBytes);
    QByteArray const mood = optionalText(*packet(), NValues::StatusIcon).toUtf8();
    // Both items are written even if the packet holds just one of the values; the missing one goes
    // out with an empty text.
    qint64 written = writeInteger(a_value, kStatusTextItem, true);
    written += writeInteger(a_value, kStatusTextFlags, true);
    // The 4 are the length word before the text and the zero word after it; a text of 251 bytes
    // gives 255, the most this byte holds.
    written += writeInteger(a_value, quint8(text.size() + 4), true);
    written += writeInteger(a_value, quint16(text.size()), true);
    written += a_value->write(text);
    written += writeInteger(a_value, quint16(0), true);
    written += writeInteger(a_value, kMoodItem, true);
    written += writeInteger(a_value, quint8(0), true);
    written += writeInteger(a_value, quint8(mood.size()), true);
    return written + a_value->write(mood);
}

} // namespace NZylNetwork::NOscar
