/*
 * Turns one contact list edit into a packet and, once it is acknowledged, into an update of the
 * local list. An edit method sets m_command and fills m_item with the whole entry as wanted,
 * start() sends that item, and onResponse() completes the same item and merges it. The item must
 * therefore stay untouched between sending and reply.
 */
#include "requests/rostereditquery.h"

#include "mailruconnection.h"
#include "mailrucontactlist.h"
#include "mrimcommands.h"
#include "mrimconstants.h"
#include "mrimproperties.h"
#include "mrimsocket.h"
#include "rostereditcoder.h"
#include <zyl/protocol/protocolproperties.h>

namespace NZylNetwork::NMailRu {

namespace {

// Marks a group number that is not known: there is no session to ask, or the item carries no id
// property.
constexpr quint32 kRosterQueryNoNumber = 0xFFFFFFFF;

} // namespace

CRosterEditQuery::CRosterEditQuery(CMailRuConnection* a_session)
    : CMrimDefaultHandler(a_session)
{
}

void CRosterEditQuery::addContact(QString const& a_uin, unsigned int a_groupId, QString const& a_caption)
{
    m_command = kMrimAddContact;
    m_item = MrimContactListItem();
    m_item.type = MrimContact;
    m_item.name = a_uin;
    m_item.properties.insert(PROPERTIES::Caption, a_caption);
    m_item.properties.insert(PROPERTIES::mailRuGroupId, a_groupId);
}

void CRosterEditQuery::addGroup(QString const& a_caption)
{
    CMailRuConnection const* const owner = session();
    quint32 const number = owner ? owner->nextGroupId() : kRosterQueryNoNumber;
    m_command = kMrimAddContact;
    m_item = MrimContactListItem();
    m_item.type = MrimGroup;
    // The group number sits in the bits from kMrimGroupNumberShift upwards, beside the group flag;
    // as a quint32, it loses what is shifted past bit 31.
    m_item.flags = (number << kMrimGroupNumberShift) | kMrimItemIsGroup;
    m_item.properties.insert(PROPERTIES::Caption, a_caption);
}

void CRosterEditQuery::renameGroup(MrimContactListItem const& a_group, QString const& a_caption)
{
    m_command = kMrimModifyContact;
    m_item = MrimContactListItem();
    m_item.type = a_group.type;
    m_item.flags = a_group.flags;
    m_item.properties = a_group.properties;
    m_item.properties.insert(PROPERTIES::Caption, a_caption);
    // The id travels as a property, since m_item.id is not copied here; onResponse() reads it back
    // from there.
    m_item.properties.insert(PROPERTIES::mailRuId, a_group.id);
}

void CRosterEditQuery::removeGroup(MrimContactListItem const& a_group)
{
    // A rename to the present name fills in the item. The removed flag has to follow, because
    // renameGroup() replaces m_item as a whole.
    renameGroup(a_group, a_group.name);
    m_item.flags |= kMrimItemRemoved;
}

void CRosterEditQuery::modifyContact(MrimContactListItem const& a_contact, QHash<QString, QVariant> const& a_changes)
{
    m_command = kMrimModifyContact;
    m_item = a_contact;
    // Only these two keys are taken over and others in a_changes are ignored, so an empty hash
    // sends the entry as it stands.
    for (QString const& key : { PROPERTIES::Caption, PROPERTIES::PhoneNumber }) {
        if (a_changes.contains(key))
            m_item.properties.insert(key, a_changes.value(key));
    }
}

void CRosterEditQuery::removeContact(MrimContactListItem const& a_contact)
{
    modifyContact(a_contact, {});
    m_item.flags |= kMrimItemRemoved;
}

void CRosterEditQuery::moveContact(MrimContactListItem const& a_contact, unsigned int a_groupId)
{
    MrimContactListItem moved = a_contact;
    // The new group is set in a copy of the entry because modifyContact() would not take it from
    // its changes.
    moved.properties.insert(PROPERTIES::mailRuGroupId, a_groupId);
    modifyContact(moved, {});
}

void CRosterEditQuery::start()
{
    // The field is a signed 64-bit number, so -1 for "no edit chosen" cannot collide with a
    // quint32 command.
    if (m_command < 0) {
        failWith(NErrors::InvalidArguments);
        return;
    }
    CMrimSocket* const connection = socket();
    if (!connection) {
        failWith(NErrors::NotConnected);
        return;
    }
    XPacket<CMailRuParser> packet;
    addMrimHeader(&packet, quint32(m_command), true);
    packet.appendValue(m_item, kMrimEditEntryValue);
    packet.write<CRosterEditCoder>(connection);
    failUnlessAnswered();
}

void CRosterEditQuery::onResponse(XPacket<CMailRuParser>* a_packet)
{
    // Comes first, so that an error recorded by the base handler is seen below and keeps a refused
    // edit out of the list.
    CMrimDefaultHandler::onResponse(a_packet);
    if (hasErrors()) {
        emit failed();
        return;
    }
    if (m_item.flags & kMrimItemIsGroup) {
        m_item.name = m_item.properties.value(PROPERTIES::Caption).toString();
        m_item.properties.insert(PROPERTIES::Caption, m_item.name);
        // A renamed group with the id property 5 gets the id 5; one made by addGroup() has no such
        // property yet and gets the unknown number.
        QVariant const number = m_item.properties.value(PROPERTIES::mailRuId);
        m_item.id = number.isValid() ? number.toUInt() : kRosterQueryNoNumber;
    }
    // A number in the reply overrides the one set above, and has to be in place before the item is
    // merged.
    if (a_packet->contains(kMrimNewNumberValue)) {
        m_item.id = a_packet->value<quint32>(kMrimNewNumberValue);
        m_item.properties.insert(PROPERTIES::mailRuId, m_item.id);
    }
    if (CMailRuConnection* const owner = session()) {
        if (CMailRuContactList* const mirror = owner->contactList())
            mirror->addItem(m_item);
    }
    emit complete();
}

} // namespace NZylNetwork::NMailRu
