/*
 * Turns presence bodies into packet values, choosing the reader by the SNAC subtype; a body of
 * another subtype is left unread. For users online, one block reader serves all blocks: it fills a
 * _USER_PRESENCE and, for the first block, also stores the values in the packet as it goes. Blocks
 * follow one another without a total length, so each must be read to its last TLV before the next
 * can start. Status text, mood and icon hash come from a list nested inside one TLV, which gets a
 * buffer of its own.
 */
#include "parsers/buddylistparser.h"

#include <QBuffer>
#include <QStringList>

namespace NZylNetwork::NOscar {

namespace {

constexpr unsigned short kOnlineSubtype = 0x000B;
constexpr unsigned short kOfflineSubtype = 0x000C;
constexpr unsigned short kPresenceStatusTlv = 0x0006;
constexpr unsigned short kPresenceAddressTlv = 0x000A;
constexpr unsigned short kPresenceBartTlv = 0x001D;
constexpr unsigned short kBartIconHash = 0x0001;
constexpr unsigned short kBartStatusText = 0x0002;
constexpr unsigned short kBartMood = 0x000E;

} // namespace

qint64 CBuddyListParser::parse(QIODevice* a_body)
{
    qint64 const before = a_body->bytesAvailable();
    unsigned short const subtype = snacHeader().subtype;
    if (subtype == kOnlineSubtype)
        parseOnlineStatus(a_body);
    else if (subtype == kOfflineSubtype)
        parseOfflineStatus(a_body);
    return before - a_body->bytesAvailable();
}

void CBuddyListParser::parseOnlineStatus(QIODevice* a_body)
{
    if (a_body->bytesAvailable() <= 0)
        return;
    readPresence(a_body, true);
    QList<_USER_PRESENCE> further;
    while (a_body->bytesAvailable() > 0) {
        further << readPresence(a_body, false);
        // Stored anew after each block rather than once at the end: when a later block is cut
        // short and its read throws, the whole blocks before it are already in Items.
        packet()->appendValue(further, NValues::Items);
    }
}

_USER_PRESENCE CBuddyListParser::readPresence(QIODevice* a_body, bool a_storeValues)
{
    _USER_PRESENCE presence;
    presence.uin = readString(a_body, read<unsigned char>(a_body, true));
    if (a_storeValues)
        packet()->appendValue(presence.uin, NValues::Uin);
    read<unsigned short>(a_body, true); // the warning level
    unsigned short const count = read<unsigned short>(a_body, true);
    for (int index = 0; index < count; ++index) {
        _TLV_HEADER const header = readTlvHeader(a_body, true);
        // The value is taken whole before its type is looked at, so an unknown type or an
        // unexpected size cannot shift the start of the next TLV.
        QByteArray value = readRawData(a_body, header.length);
        if (header.type == kPresenceStatusTlv && value.size() >= 4) {
            presence.status = qFromBigEndian<quint32>(value.constData());
            if (a_storeValues)
                packet()->appendValue(*presence.status, NValues::Status);
        } else if (header.type == kPresenceAddressTlv && value.size() == 4) {
            // Big-endian, so the bytes C0 00 02 01 give 0xC0000201, that is 192.0.2.1.
            presence.address = qFromBigEndian<quint32>(value.constData());
            if (a_storeValues)
                packet()->appendValue(*presence.address, NValues::IpAddress);
        } else if (header.type == kPresenceBartTlv) {
            QBuffer items(&value);
            items.open(QIODevice::ReadOnly);
            parseBartInfo(&items, presence, a_storeValues);
        }
    }
    return presence;
}

void CBuddyListParser::parseBartInfo(QIODevice* a_value, _USER_PRESENCE& a_presence, bool a_storeValues)
{
    // Each item is read inside its own data length, and the list ends with
    // the TLV: an item that claims more than is left cuts only the BART list.
    while (a_value->bytesAvailable() >= 4) {
        unsigned short const type = read<unsigned short>(a_value, true);
        read<unsigned char>(a_value, true); // the flags
        unsigned char const length = read<unsigned char>(a_value, true);
        // The read is limited to what the TLV still holds. An item claiming 16 bytes with 10 left
        // yields 10, and the size test below then ends the list without storing it.
        QByteArray data = a_value->read(qMin<qint64>(length, a_value->bytesAvailable()));
        if (data.size() < length)
            return;
        QBuffer item(&data);
        item.open(QIODevice::ReadOnly);
        if (type == kBartStatusText) {
            // UTF-8, as every client sets it in 01/1E.
            QString text;
            // The text has its own two-byte length inside the item: an item of 6 bytes holds 00 04
            // and four bytes of text. An item of length 0 skips the read and stores an empty text,
            // which differs from a status text left unset.
            try {
                if (length > 0)
                    text = readUtf8String(&item, read<unsigned short>(&item, true)).trimmed();
            } catch (CInsufficientDataException const&) {
                return; // a text longer than its item
            }
            a_presence.statusText = text;
            if (a_storeValues)
                packet()->appendValue(text, NValues::StatusText);
        } else if (type == kBartMood) {
            // Unlike the status text, the mood has no inner length: the whole item is the text.
            a_presence.mood = QString::fromUtf8(data);
            if (a_storeValues)
                packet()->appendValue(*a_presence.mood, NValues::StatusIcon);
        } else if (type == kBartIconHash) {
            a_presence.iconHash = data;
            if (a_storeValues)
                packet()->appendValue(data, NValues::Data);
        }
    }
}

void CBuddyListParser::parseOfflineStatus(QIODevice* a_body)
{
    QStringList gone;
    while (a_body->bytesAvailable() > 0) {
        gone << readString(a_body, read<unsigned char>(a_body, true));
        read<unsigned short>(a_body, true); // the warning level
        // The TLVs are read just to reach the next user's name; their values are dropped.
        readTlvNList(a_body, read<unsigned short>(a_body, true), true);
    }
    packet()->appendValue(gone, NValues::UinList);
}

} // namespace NZylNetwork::NOscar
