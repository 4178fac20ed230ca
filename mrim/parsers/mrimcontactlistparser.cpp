/*
 * Handles a contact list in two stages. The parser takes the head of the body and stores the
 * remaining bytes unread in the packet; a CMrimContactListReader built from that value then turns
 * them into items, a slice per call of next(). The masks drive the decoding: each letter says how
 * to read one field, and its position says where the value goes. The reader keeps its place
 * between calls in its buffer, its two counters and its flags, moving from groups to contacts and
 * then to the end.
 */
#include "parsers/mrimcontactlistparser.h"

#include "mrimconstants.h"
#include "mrimproperties.h"
#include <zyl/network/check.h>
#include <zyl/network/protocolexceptions.h>
#include <zyl/protocol/protocolproperties.h>

#include <algorithm>
#include <iterator>
#include <utility>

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
    // Static because the function returns a reference to one of them.
    static QString const none;
    static QString const keys[] = { none, PROPERTIES::mailRuId, none, PROPERTIES::Caption,
        PROPERTIES::mailRuInternalFlags, PROPERTIES::mailRuStatus, PROPERTIES::PhoneNumber, PROPERTIES::StatusIcon,
        PROPERTIES::StatusTextHeader, PROPERTIES::StatusText, none, PROPERTIES::mailRuClient };
    // Position 3 gives Caption and position 11 mailRuClient; from 12 on the key is empty, so a
    // longer mask still reads well and its extra fields are dropped.
    return a_position < int(std::size(keys)) ? keys[a_position] : none;
}

// The fields read of each record, first in its mask.
QString const kGroupFields = QStringLiteral("us");
QString const kContactFields = QStringLiteral("uus");

// One field as its mask letter says: 's' an LPS, 'u' a UL.
QVariant readField(QIODevice* a_body, QChar a_letter)
{
    if (a_letter == QLatin1Char('s'))
        return CMrimPacketParser::readMrimString(a_body);
    if (a_letter == QLatin1Char('u'))
        return CParser::read<quint32>(a_body, false);
    // Takes no bytes; the mask check in next() stops such a letter before any record is read.
    return QVariant();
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
    MrimContactListBody list;
    list.groupCount = read<quint32>(a_body, false);
    list.groupMask = readMrimString(a_body);
    list.contactMask = readMrimString(a_body);
    list.records = a_body->readAll();
    packet()->appendValue(list, kMrimListBodyValue);
    return before - a_body->bytesAvailable();
}

CMrimContactListReader::CMrimContactListReader(MrimContactListBody a_body)
    : m_body(std::move(a_body))
{
    // The buffer works on the member's own bytes, not on a copy, so m_body.records must not be
    // changed while records are being read.
    m_device.setBuffer(&m_body.records);
    m_device.open(QIODevice::ReadOnly);
}

MrimContactListItems CMrimContactListReader::next(int a_count)
{
    if (!m_masksChecked) {
        // The flag is set only after both masks pass, so a refused list is refused again if next()
        // is called once more.
        if (!isReadableMask(m_body.groupMask) || !isReadableMask(m_body.contactMask))
            refuse("a mask is too long or holds a letter that reads nothing");
        m_masksChecked = true;
    }
    MrimContactListItems slice;
    // With 2 groups, 3 contacts and an a_count of 4, the first call gives both groups and two
    // contacts, and the second gives the last contact and sets m_atEnd. With an a_count of 5 the
    // first call gives all five but m_atEnd is still false; the next call returns an empty slice
    // and sets it. An empty slice is therefore a normal result.
    while (!m_atEnd && slice.size() < a_count) {
        if (m_inContacts)
            m_atEnd = !readNextContact(slice);
        else
            m_inContacts = !readNextGroup(slice);
    }
    return slice;
}

MrimContactListItem CMrimContactListReader::readGroup(QIODevice* a_body, QString const& a_mask)
{
    MrimContactListItem group;
    group.type = MrimGroup;
    for (int position = 0; position < a_mask.size(); ++position) {
        // Each field is read, used or not, so that the next one starts at the right byte.
        QVariant const value = readField(a_body, a_mask.at(position));
        if (position == 0) {
            group.flags = value.toUInt();
            if (group.isRemoved()) {
                // A removed group has no number of its own: it gets this id and no mailRuId
                // property.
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

MrimContactListItem CMrimContactListReader::readContact(QIODevice* a_body, QString const& a_mask)
{
    MrimContactListItem contact;
    contact.type = MrimContact;
    for (int position = 0; position < a_mask.size(); ++position) {
        // As with groups, a field without a use is still read to keep the device in step with the
        // mask.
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

void CMrimContactListReader::refuse(char const* a_reason)
{
    QString const message = QStringLiteral("An MRIM contact list is refused: ") + QLatin1String(a_reason);
    qCWarning(networkLog).noquote() << message;
    throw CInvalidPacketException(message);
}

bool CMrimContactListReader::isReadableMask(QString const& a_mask)
{
    // An empty mask passes, since all_of holds for no letters; the prefix tests refuse it once a
    // group or contact is due. A list without records may thus have empty masks.
    return a_mask.size() <= kMaxMaskLetters && std::all_of(a_mask.cbegin(), a_mask.cend(), [](QChar a_letter) {
        return a_letter == QLatin1Char('s') || a_letter == QLatin1Char('u');
    });
}

bool CMrimContactListReader::readNextGroup(MrimContactListItems& a_slice)
{
    // Tested before the checks below, so a list of no groups is not refused for its group mask.
    if (m_groupsRead == m_body.groupCount)
        return false;
    // The count and the mask stay the same for the whole list, so checking them before the first
    // group is enough.
    if (m_groupsRead == 0 && m_body.groupCount > kMaxGroups)
        refuse("too many groups");
    if (m_groupsRead == 0 && !m_body.groupMask.startsWith(kGroupFields))
        refuse("its group mask lacks the flags or the name");
    MrimContactListItem group = readGroup(&m_device, m_body.groupMask);
    // Positions count from 0: a third group numbered 255 gets the id 2. Only the id changes; the
    // mailRuId property set by readGroup() stays 255.
    if (group.id == kUnnumberedGroup)
        group.id = m_groupsRead;
    ++m_groupsRead;
    a_slice.append(group);
    return true;
}

bool CMrimContactListReader::readNextContact(MrimContactListItems& a_slice)
{
    // Contacts have no count in the head; they last as long as there are bytes.
    if (m_device.atEnd())
        return false;
    if (m_contactsRead == 0 && !m_body.contactMask.startsWith(kContactFields))
        refuse("its contact mask lacks the flags, the group or the address");
    // Reached only with bytes left over, so a list of exactly kMaxContacts that ends there is
    // accepted.
    if (m_contactsRead == kMaxContacts)
        refuse("too many contacts");
    // Stays false when the record is cut short: the helper catches the exception, and next() then
    // takes the list as finished.
    bool read = false;
    CMrimPacketParser::readRecordsToEnd(&m_device, "a contact list", [&] {
        MrimContactListItem contact = readContact(&m_device, m_body.contactMask);
        // Numbered only after the whole record was read, so the ids run without gaps from
        // kMrimFirstContactId.
        contact.id = kMrimFirstContactId + m_contactsRead++;
        a_slice.append(contact);
        read = true;
        // Stops the helper after one record; it is used here for its handling of a cut record, not
        // for its loop.
        return false;
    });
    return read;
}

} // namespace NZylNetwork::NMailRu
