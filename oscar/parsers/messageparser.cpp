/*
 * Turns the body of an incoming message into packet values. parse takes the fixed fields and the
 * user information in wire order, then walks the TLVs and gives each known one to a reader on a
 * buffer of its own. A rendezvous stores its capability as Type first, because parseServiceData
 * reads that back to choose between a text block, a file offer and raw data. The offered file name
 * is shared state: m_offeredName holds its bytes so that a charset label read later can decode
 * them anew.
 */
#include "parsers/messageparser.h"

#include "oscarconstants.h"
#include "parsers/guidreader.h"
#include <zyl/network/check.h>

#include <QBuffer>
#include <QStringList>
#include <QTextCodec>

namespace NZylNetwork::NOscar {

namespace {

constexpr unsigned short kMessageTextTlv = 0x0002;
constexpr unsigned short kRendezvousTlv = 0x0005;
constexpr unsigned short kSendTimeTlv = 0x0016;
constexpr unsigned short kTextPartTlv = 0x0101;
// The one charset code taken as UTF-16BE; extractChannel1Message labels text with another code
// Windows-1251.
constexpr unsigned short kUnicodeCharset = 0x0002;
// The charset and the subset, two bytes each, which a text part's length counts along with its
// text.
constexpr int kTextPartHeaderSize = 4;
constexpr int kRendezvousHeaderSize = 26;
constexpr unsigned char kPlainTextMessage = 0x01;
constexpr unsigned short kSingleFileOffer = 0x0001;

struct MessageUserInfoRow
{
    unsigned short type;
    NValues::ValueName value;
};

// The user-information TLVs kept when they hold exactly a u32.
MessageUserInfoRow const kMessageUserInfo[] = {
    { 0x0003, NValues::SignonTime },
    { 0x0004, NValues::IdleTime },
    { 0x0006, NValues::Status },
    { 0x000F, NValues::OnlineTime },
};

struct MessageFormatRow
{
    QUuid const* capability;
    char const* format;
};

// The text capabilities of a rendezvous, in the order they are tried.
MessageFormatRow const kMessageFormats[] = {
    { &guid_message_channel2, "text/plain" },
    { &guid_messages_html, "text/html" },
    { &guid_messages_rtf, "text/richtext" },
    { &guid_null, "text/plain" },
};

struct FileNameCharset
{
    char const* label;
    char const* codec;
};

// The labels of TLV 0x2712 that name an encoding other than UTF-8. Peers,
// this client among them, label UTF-8 names "us-ascii", which UTF-8 holds:
// those, "utf-8" and labels not known are read as UTF-8 when they can be.
FileNameCharset const kFileNameCharsets[] = {
    { "iso-8859-1", "ISO-8859-1" },
    { "unicode-2-0", "UTF-16BE" },
};

// Trimming and lower-casing let a label such as " ISO-8859-1" match its row. Under "unicode-2-0"
// the bytes 00 41 become "A".
QString offeredFileName(QIODevice* a_name, QByteArray const& a_label)
{
    QByteArray const label = a_label.trimmed().toLower();
    for (FileNameCharset const& charset : kFileNameCharsets) {
        if (label == charset.label)
            return QTextCodec::codecForName(charset.codec)->toUnicode(a_name->readAll());
    }
    return CParser::readTextString(a_name, a_name->bytesAvailable());
}

// The value of a TLV at most a_length long: what the device holds of it.
// A short one is the last thing the device holds, so nothing after it is
// read.
QByteArray messageTlvValue(QIODevice* a_device, unsigned short a_length)
{
    // With 6 bytes left and a_length 10, the 6 are returned.
    return a_device->read(qMin<qint64>(a_length, a_device->bytesAvailable()));
}

// Runs a_read on a memory device over a_bytes.
template <class Read> void readMessageBlock(QByteArray a_bytes, Read&& a_read)
{
    // QBuffer works on the array it is given, and a_bytes lives only as long as this call: a_read
    // must not keep the device.
    QBuffer block(&a_bytes);
    block.open(QIODevice::ReadOnly);
    a_read(&block);
}

} // namespace

qint64 CMessageParser::parse(QIODevice* a_body)
{
    qint64 const before = a_body->bytesAvailable();
    packet()->appendValue(read<quint64>(a_body, true), NValues::Cookie);
    unsigned short const channel = read<unsigned short>(a_body, true);
    packet()->appendValue(channel, NValues::Channel);
    unsigned char const nameLength = read<unsigned char>(a_body, true);
    packet()->appendValue(readString(a_body, nameLength), NValues::Uin);
    read<unsigned short>(a_body, true); // the warning level
    extractUserInfo(a_body);
    while (a_body->bytesAvailable() > 0) {
        _TLV_HEADER const header = readTlvHeader(a_body, true);
        // Taking the value whole moves a_body to the next header, however much of the value its
        // reader uses. Types without a case are skipped the same way.
        QByteArray const value = readRawData(a_body, header.length);
        switch (header.type) {
        case kRendezvousTlv:
            readMessageBlock(value, [this](QIODevice* a_value) { extractRendezVouzData(a_value); });
            break;
        case kSendTimeTlv:
            readMessageBlock(value, [this](QIODevice* a_value) {
                packet()->appendValue(read<unsigned int>(a_value, true), NValues::Timestamp);
            });
            break;
        case kMessageTextTlv:
            // The same TLV has a different layout on each channel, so the channel read above picks
            // the reader; on channels other than 1 and 2 it is passed over.
            if (channel == 1)
                readMessageBlock(value, [this](QIODevice* a_value) { extractChannel1Message(a_value); });
            else if (channel == 2)
                readMessageBlock(value, [this](QIODevice* a_value) { extractChannel2Message(a_value); });
            break;
        default:
            break;
        }
    }
    return before - a_body->bytesAvailable();
}

void CMessageParser::extractUserInfo(QIODevice* a_body)
{
    // This counts TLVs, not bytes. The message's own TLVs follow directly, so even a value that is
    // not kept has to be read.
    unsigned short const count = read<unsigned short>(a_body, true);
    for (int index = 0; index < count; ++index) {
        _TLV_HEADER const header = readTlvHeader(a_body, true);
        QByteArray const value = readRawData(a_body, header.length);
        // The test also guards the four-byte read below. A TLV 0x0004 holding 00 00 00 3C is
        // stored as IdleTime 60.
        if (value.size() != 4)
            continue;
        for (MessageUserInfoRow const& row : kMessageUserInfo) {
            if (row.type == header.type)
                packet()->appendValue(qFromBigEndian<quint32>(value.constData()), row.value);
        }
    }
}

void CMessageParser::extractChannel1Message(QIODevice* a_value)
{
    // A TLV header takes four bytes, a type and a length of two each; a shorter rest is ignored.
    while (a_value->bytesAvailable() >= 4) {
        _TLV_HEADER const header = readTlvHeader(a_value, true);
        // A length under 4 cannot hold the charset and the subset, and would make the text length
        // computed below negative.
        if (header.type != kTextPartTlv || header.length < kTextPartHeaderSize) {
            messageTlvValue(a_value, header.length);
            continue;
        }
        unsigned short const charset = read<unsigned short>(a_value, true);
        read<unsigned short>(a_value, true); // the character subset
        // A part of length 9 has 5 bytes of text. They are stored undecoded, with the codec name
        // beside them as Charset.
        packet()->appendValue(readRawData(a_value, header.length - kTextPartHeaderSize), NValues::MessageText);
        packet()->appendValue(QByteArray(charset == kUnicodeCharset ? "UTF-16BE" : "Windows-1251"), NValues::Charset);
    }
}

void CMessageParser::extractRendezVouzData(QIODevice* a_value)
{
    packet()->appendValue(read<unsigned short>(a_value, true), NValues::RendezvousType);
    read<quint64>(a_value, true); // the header's cookie is the one kept
    // Has to be stored before the TLVs are walked, since parseServiceData looks the capability up
    // in the packet.
    packet()->appendValue(readGuid(a_value, true), NValues::Type);
    while (a_value->bytesAvailable() >= 4) {
        _TLV_HEADER const header = readTlvHeader(a_value, true);
        QByteArray const value = messageTlvValue(a_value, header.length);
        // Capturing by reference is sound here because readMessageBlock runs the lambda before it
        // returns, while header and value still live.
        readMessageBlock(value, [&](QIODevice* a_inner) {
            switch (header.type) {
            case 0x000A:
                packet()->appendValue(read<unsigned short>(a_inner, true), NValues::RequestCode);
                break;
            case 0x0002:
            case 0x0004:
                packet()->appendValue(read<unsigned int>(a_inner, true), NValues::IpAddress);
                break;
            case 0x0003:
                packet()->appendValue(read<unsigned int>(a_inner, true), NValues::ClientIp);
                break;
            case 0x0005:
                packet()->appendValue(read<unsigned short>(a_inner, true), NValues::Port);
                break;
            case 0x0010:
                // The presence of the TLV is the flag; its value is not looked at.
                packet()->appendValue(true, NValues::UseProxy);
                break;
            case 0x2711:
                parseServiceData(a_inner);
                break;
            case 0x2712:
                // Stored before storeOfferedName runs, which takes the label from the packet.
                packet()->appendValue(value, NValues::Charset);
                if (m_offeredName)
                    storeOfferedName();
                break;
            case 0x2713:
                readTransferSize(value);
                break;
            default:
                break;
            }
        });
    }
}

void CMessageParser::readTransferSize(QByteArray const& a_value)
{
    // Both widths are stored as quint64, the type readFileOffer uses too, so that readers of
    // TransferSize need only one type. Another length stores nothing.
    if (a_value.size() == 4)
        packet()->appendValue(quint64(qFromBigEndian<quint32>(a_value.constData())), NValues::TransferSize);
    else if (a_value.size() == 8)
        packet()->appendValue(qFromBigEndian<quint64>(a_value.constData()), NValues::TransferSize);
    else
        ZYL_NETWORK_CHECK(!"a transfer size of 4 or 8 bytes in parsers/messageparser");
}

void CMessageParser::parseServiceData(QIODevice* a_value)
{
    QUuid const capability(packet()->value<QString>(NValues::Type));
    for (MessageFormatRow const& row : kMessageFormats) {
        if (capability == *row.capability) {
            // Set before the block is read, so that a block cut short still has its format.
            packet()->appendValue(QString::fromLatin1(row.format), NValues::MessageFormat);
            extractChannel2Message(a_value);
            return;
        }
    }
    if (capability == guid_file_send)
        readFileOffer(a_value);
    else
        packet()->appendValue(a_value->readAll(), NValues::Data);
}

void CMessageParser::readFileOffer(QIODevice* a_value)
{
    // The offer is a kind, a file count and a total size, all big-endian, then the name. For
    // example 00 01, 00 01, 00 00 04 00, "a.t", 00 gives Count 1, TransferSize 1024 and the name
    // "a.t". Another kind keeps the count and the size but stores no Items.
    unsigned short const kind = read<unsigned short>(a_value, true);
    unsigned short const count = read<unsigned short>(a_value, true);
    packet()->appendValue(count, NValues::Count);
    packet()->appendValue(quint64(read<unsigned int>(a_value, true)), NValues::TransferSize);
    if (kind != kSingleFileOffer)
        return;
    // The name ends with its terminating zero.
    QByteArray name = a_value->readAll();
    if (name.endsWith('\0'))
        name.chop(1);
    m_offeredName = name;
    storeOfferedName();
}

void CMessageParser::storeOfferedName()
{
    // m_offeredName must be set by now, as it is dereferenced below without a test: readFileOffer
    // assigns it first, and the TLV 0x2712 case checks it.
    QByteArray const label
        = packet()->contains(NValues::Charset) ? packet()->value<QByteArray>(NValues::Charset) : QByteArray();
    readMessageBlock(*m_offeredName, [this, &label](QIODevice* a_name) {
        packet()->appendValue(QStringList { offeredFileName(a_name, label) }, NValues::Items);
    });
}

void CMessageParser::extractChannel2Message(QIODevice* a_value)
{
    unsigned short const headerLength = read<unsigned short>(a_value, false);
    read<unsigned short>(a_value, false); // the protocol version
    packet()->appendValue(readGuid(a_value, false), NValues::Type);
    // The header length counts the version (2 bytes) and the GUID (16) already read: of 27 bytes,
    // 9 are left to skip. A length under 18 skips nothing instead of going negative.
    readRawData(a_value, qMax(0, int(headerLength) - 18));
    // A second header with its own length comes before the message fields and is skipped whole.
    readRawData(a_value, read<unsigned short>(a_value, false));
    unsigned char const messageType = read<unsigned char>(a_value, false);
    read<unsigned char>(a_value, false); // the flags
    read<unsigned short>(a_value, false); // the status
    read<unsigned short>(a_value, false); // the priority
    QByteArray const text = readRawData(a_value, read<unsigned short>(a_value, false));
    // A lone byte, as an empty text with just its terminating zero has, is not stored, nor is a
    // text that starts with zero. The isEmpty() test must stay ahead of at(0), which needs at
    // least one byte.
    if (text.size() != 1 && !text.isEmpty() && text.at(0) != '\0')
        packet()->appendValue(text, NValues::MessageText);
    // The colours have to be consumed for a plain message, or the format length below would be
    // read from them.
    if (a_value->bytesAvailable() > 0 && messageType == kPlainTextMessage) {
        read<unsigned int>(a_value, false); // the text colour
        read<unsigned int>(a_value, false); // the background colour
    }
    if (a_value->bytesAvailable() <= 0)
        return;
    try {
        // A four-byte length and a GUID in text form; it is stored as Type, like the block's own
        // GUID above.
        unsigned int const formatLength = read<unsigned int>(a_value, false);
        packet()->appendValue(readString(a_value, formatLength), NValues::Type);
    } catch (CInsufficientDataException const&) {
        // A block without its format GUID keeps the plug-in's.
    }
}

} // namespace NZylNetwork::NOscar
