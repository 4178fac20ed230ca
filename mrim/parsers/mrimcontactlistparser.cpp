#include "parsers/mrimcontactlistparser.h"

#include "mrimconstants.h"
#include "mrimproperties.h"
#include <zyl/protocol/protocolproperties.h>

#include <iterator>

namespace NZylNetwork::NMailRu {

namespace {

constexpr quint32 kListFollows = 0;
// A group numbered so is numbered by its position instead.
constexpr quint32 kUnnumberedGroup = 255;

// The property each field of a contact record goes to, by its position in
// the mask; the flags and the name are the record's own, an empty key is
// read and dropped.
QString const& contactKey(int a_position)
{
    static QString const none;
    static QString const keys[] = { none, PROPERTIES::mailRuId, none, PROPERTIES::Caption,
        PROPERTIES::mailRuInternalFlags, PROPERTIES::mailRuStatus, PROPERTIES::PhoneNumber, PROPERTIES::StatusIcon,
        PROPERTIES::StatusTextHeader, PROPERTIES::StatusText, none, PROPERTIES::mailRuClient };
    return a_position < int(std::size(keys)) ? keys[a_position] : none;
}

// One field as its mask letter says: 's' an LPS, 'u' a UL, anything else no
// bytes and an invalid value.
QVariant readField(QIODevice* a_body, QChar a_letter)
{
    if (a_letter == QLatin1Char('s'))
        return CMrimPacketParser::readMrimString(a_body);
    if (a_letter == QLatin1Char('u'))
        return CParser::read<quint32>(a_body, false);
    return QVariant();
}

// Records of one kind end at one that takes no bytes: with such a mask every
// further record would be the same empty one.
template <class Read> bool readRecord(QIODevice* a_body, Read&& a_read, MrimContactListItem& a_item)
{
    qint64 const before = a_body->bytesAvailable();
    a_item = a_read();
    return a_body->bytesAvailable() < before;
}

} // namespace

qint64 CMrimContactListParser::parse(QIODevice* a_body)
{
    qint64 const before = a_body->bytesAvailable();
    quint32 const result = read<quint32>(a_body, false);
    if (result != kListFollows) {
        packet()->appendValue(result, kMrimListResultValue);
        return before - a_body->bytesAvailable();
    }
    quint32 const groupCount = read<quint32>(a_body, false);
    QString const groupMask = readMrimString(a_body);
    QString const contactMask = readMrimString(a_body);
    MrimContactListItems items;
    parseGroups(a_body, groupCount, groupMask, items);
    parseContacts(a_body, contactMask, items);
    packet()->appendValue(items, kMrimListItemsValue);
    return before - a_body->bytesAvailable();
}

MrimContactListItem CMrimContactListParser::readGroup(QIODevice* a_body, QString const& a_mask)
{
    MrimContactListItem group;
    group.type = MrimGroup;
    for (int position = 0; position < a_mask.size(); ++position) {
        QVariant const value = readField(a_body, a_mask.at(position));
        if (position == 0) {
            group.flags = value.toUInt();
            if (group.isRemoved()) {
                group.id = 0xFFFFFFFF;
            } else {
                group.id = group.flags >> kMrimGroupNumberShift;
                group.properties.insert(PROPERTIES::mailRuId, group.id);
            }
        } else if (position == 1) {
            group.name = value.toString();
        }
    }
    return group;
}

MrimContactListItem CMrimContactListParser::readContact(QIODevice* a_body, QString const& a_mask)
{
    MrimContactListItem contact;
    contact.type = MrimContact;
    for (int position = 0; position < a_mask.size(); ++position) {
        QVariant const value = readField(a_body, a_mask.at(position));
        if (position == 0) {
            contact.flags = value.toUInt();
            contact.properties.insert(PROPERTIES::mailRuGroupId, contact.flags >> kMrimGroupNumberShift);
        } else if (position == 2) {
            contact.name = value.toString();
        } else if (QString const& key = contactKey(position); !key.isEmpty()) {
            contact.properties.insert(key, value);
        }
    }
    return contact;
}

void CMrimContactListParser::parseGroups(
    QIODevice* a_body, quint32 a_count, QString const& a_mask, MrimContactListItems& a_list)
{
    MrimContactListItem group;
    for (quint32 index = 0; index < a_count; ++index) {
        if (!readRecord(
                a_body, [&] { return readGroup(a_body, a_mask); }, group))
            return;
        if (group.id == kUnnumberedGroup)
            group.id = index;
        a_list.append(group);
    }
}

void CMrimContactListParser::parseContacts(QIODevice* a_body, QString const& a_mask, MrimContactListItems& a_list)
{
    MrimContactListItem contact;
    quint32 position = 0;
    readRecordsToEnd(a_body, "a contact list", [&] {
        if (!readRecord(
                a_body, [&] { return readContact(a_body, a_mask); }, contact))
            return false;
        contact.id = kMrimFirstContactId + position++;
        a_list.append(contact);
        return true;
    });
}

} // namespace NZylNetwork::NMailRu
