/*
 * Holds one change of the contact list as an item and an operation, sends it and applies it to the
 * local store when the server acknowledges it. The preparing methods fill m_item and m_operation,
 * and start sends them later, or launches m_firstQuery instead when a move or a failed preparation
 * has set one. A move is a chain of five further queries of this class; the object that was asked
 * for it listens to the deletion and the addition, counts them down in m_partsLeft and then
 * completes, fails or has the addition taken back.
 */
#include "requests/contactlisteditquery.h"

#include "coders/rostereditcoder.h"
#include "entryproperties.h"
#include "oscarconnection.h"
#include "oscarconstants.h"
#include "oscarcontactlist.h"
#include "requests/listsnacs.h"
#include <zyl/network/check.h>
#include <zyl/network/queryerror.h>

namespace NZylNetwork::NOscar {

using namespace NErrors;

namespace {

constexpr unsigned short kWaitAuthorizationTlv = 0x0066;

// The text properties a contact item carries in TLVs.
struct TextTlv
{
    unsigned short tlv;
    QString const& key;
};

// addContact takes the caption's TLV from the first row, so the caption must stay there.
TextTlv const kTextTlvs[] = {
    { 0x0131, PROPERTIES::Caption },
    { 0x0137, PROPERTIES::Email },
    { 0x013C, PROPERTIES::Comment },
    { 0x013A, PROPERTIES::PhoneNumber },
};

// The properties an update writes back as the same TLV bytes.
QHash<QString, QVariant> propertiesOf(_LIST_ENTRY const& a_item)
{
    QHash<QString, QVariant> props;
    // Only TLVs the item has become properties. modifyContact writes a TLV for each text property
    // it is given, so an absent one must not turn up here as an empty string.
    for (TextTlv const& text : kTextTlvs) {
        if (a_item.tlvs.contains(text.tlv))
            props.insert(text.key, QString::fromUtf8(a_item.tlvs.value(text.tlv)));
    }
    // modifyContact clears the waiting mark unless this property is given, so a marked item has to
    // bring it along or the update would lose the mark.
    if (a_item.tlvs.contains(kWaitAuthorizationTlv))
        props.insert(PROPERTIES::WaitAutorize, true);
    return props;
}

} // namespace

CContactListEditQuery::CContactListEditQuery(COscarConnection* a_session)
    : COscarQuery(a_session)
{
}

CContactListEditQuery::~CContactListEditQuery()
{
    // The pointer is null once the query has been destroyed elsewhere, so nothing is deleted
    // twice.
    delete m_firstQuery.data();
}

void CContactListEditQuery::prepare(_LIST_ENTRY const& a_item, unsigned short a_operation)
{
    m_item = a_item;
    m_operation = a_operation;
}

void CContactListEditQuery::addGroup(QString const& a_name)
{
    COscarConnection* const owner = session();
    _LIST_ENTRY group;
    group.name = a_name;
    // Group ids come from the same source as the item ids in addContact. Without a session the -1
    // becomes 65535 in 16 bits.
    group.groupId = quint16(owner ? owner->nextContactListItemId() : -1);
    group.itemType = kGroupItemType;
    prepare(group, kListAdd);
}

void CContactListEditQuery::renameGroup(_LIST_ENTRY const* a_group, QString const& a_name)
{
    if (!a_group)
        return;
    _LIST_ENTRY group = *a_group;
    group.name = a_name;
    prepare(group, kListUpdate);
}

void CContactListEditQuery::addEntry(_LIST_ENTRY const* a_entry)
{
    if (a_entry)
        prepare(*a_entry, kListAdd);
}

void CContactListEditQuery::modifyEntry(_LIST_ENTRY const* a_entry)
{
    if (a_entry)
        prepare(*a_entry, kListUpdate);
}

void CContactListEditQuery::removeContact(_LIST_ENTRY const* a_entry)
{
    if (a_entry)
        prepare(*a_entry, kListDelete);
}

void CContactListEditQuery::removeGroup(_LIST_ENTRY const* a_group)
{
    if (a_group)
        prepare(*a_group, kListDelete);
}

void CContactListEditQuery::modifyContact(_LIST_ENTRY const* a_entry, QHash<QString, QVariant> const& a_props)
{
    if (!a_entry)
        return;
    _LIST_ENTRY item = *a_entry;
    for (TextTlv const& text : kTextTlvs) {
        if (a_props.contains(text.key))
            item.tlvs.insert(text.tlv, a_props.value(text.key).toString().toUtf8());
    }
    // The mark is dropped first and put back only for items of kOtherContactItemType or when the
    // property is given; the presence of the key decides, not its value.
    item.tlvs.remove(kWaitAuthorizationTlv);
    if (a_props.contains(PROPERTIES::WaitAutorize) || item.itemType == kOtherContactItemType)
        item.tlvs.insert(kWaitAuthorizationTlv, QByteArray());
    prepare(item, kListUpdate);
}

void CContactListEditQuery::addContact(QString const& a_uin, unsigned short a_groupId, QString const& a_caption)
{
    COscarConnection* const owner = session();
    COscarContactList* const store = owner ? owner->contactList() : nullptr;
    if (!store) {
        failFirst(NotConnected);
        return;
    }
    _LIST_ENTRY item;
    item.name = a_uin;
    item.groupId = a_groupId;
    item.itemId = quint16(owner->nextContactListItemId());
    item.itemType = kContactItemType;
    if (!a_caption.isEmpty())
        item.tlvs.insert(kTextTlvs[0].tlv, a_caption.toUtf8());
    // The search is made with group 0 instead of a_groupId because a contact already held in
    // another group needs no new waiting mark. An entry of another item type does not count as
    // known.
    _LIST_ENTRY const* const known = store->findContactByUin(a_uin, 0);
    if (!known || known->itemType != kContactItemType)
        item.tlvs.insert(kWaitAuthorizationTlv, QByteArray());
    prepare(item, kListAdd);
}

void CContactListEditQuery::moveContact(QString const& a_uin, unsigned short a_fromGroupId, unsigned short a_toGroupId)
{
    // The pointer is about to be overwritten, so the head of a chain prepared earlier goes first.
    delete m_firstQuery.data();
    COscarConnection* const owner = session();
    COscarContactList* const store = owner ? owner->contactList() : nullptr;
    _LIST_ENTRY const* const found = store ? store->findContactByUin(a_uin, a_fromGroupId) : nullptr;
    if (!found) {
        failFirst(NotConnected);
        return;
    }
    // A copy, because found points into the store, which changes as the parts are acknowledged.
    m_item = *found;
    auto* const update = new CContactListEditQuery(owner);
    update->modifyContact(&m_item, propertiesOf(m_item));
    auto* const open = new CContactListEditQuery(owner);
    open->startTransaction();
    auto* const removal = new CContactListEditQuery(owner);
    removal->removeContact(&m_item);
    m_moved = m_item;
    // The new entry keeps the name and the TLVs but takes an id of its own, so the deletion and
    // the addition name different items. If item 17 of group 3 moves to group 5 and the next id is
    // 42, the deletion names 17 in group 3 and the addition 42 in group 5.
    m_moved.itemId = store->nextContactListItemId();
    m_moved.groupId = a_toGroupId;
    auto* const addition = new CContactListEditQuery(owner);
    addition->addEntry(&m_moved);
    // Kept only to be compared with sender() in onPartComplete; it is neither owned nor
    // dereferenced.
    m_addition = addition;
    auto* const close = new CContactListEditQuery(owner);
    close->endTransaction();

    setFirstQuery(update);
    ZYL_NETWORK_CHECK(update->addNextQuery(open));
    ZYL_NETWORK_CHECK(update->addNextQuery(removal));
    ZYL_NETWORK_CHECK(update->addNextQuery(addition));
    ZYL_NETWORK_CHECK(addition->addNextQuery(close));
    // Counts the deletion and the addition. It has to be set before the chain is launched, because
    // onPartFailed takes 0 to mean that the preparation itself failed.
    m_partsLeft = 2;
    awaitPart(removal);
    awaitPart(addition);
}

void CContactListEditQuery::startTransaction()
{
    m_operation = kListStartEdits;
}

void CContactListEditQuery::endTransaction()
{
    m_operation = kListEndEdits;
}

void CContactListEditQuery::failFirst(ProtocolErrors a_code)
{
    // A failure found while preparing is not raised on the spot: it is put in as the first query,
    // so it surfaces when start launches it, and reaches onPartFailed with m_partsLeft still 0.
    auto* const error = new CQueryError(session(), a_code);
    setFirstQuery(error);
    ZYL_NETWORK_CHECK(QObject::connect(error, &CQuery::failed, this, &CContactListEditQuery::onPartFailed));
}

void CContactListEditQuery::setFirstQuery(CQuery* a_query)
{
    m_firstQuery = a_query;
}

void CContactListEditQuery::awaitPart(CQuery* a_part)
{
    ZYL_NETWORK_CHECK(QObject::connect(a_part, &CQuery::complete, this, &CContactListEditQuery::onPartComplete));
    ZYL_NETWORK_CHECK(QObject::connect(a_part, &CQuery::failed, this, &CContactListEditQuery::onPartFailed));
}

void CContactListEditQuery::onPartComplete()
{
    // sender() is the part whose signal is being delivered, so this works only as a slot and not
    // when called directly.
    if (sender() == m_addition)
        m_added = true;
    onPartEnded();
}

void CContactListEditQuery::onPartFailed()
{
    auto const* const part = qobject_cast<CQuery*>(sender());
    // A part that failed without recording an error gets AlreadyExists, the code onResponse also
    // gives a refused edit.
    ProtocolErrors const code = part && part->hasErrors() ? part->lastError() : AlreadyExists;
    if (m_partsLeft == 0) {
        failWith(code);
        return;
    }
    // The first failure is the one the move reports; a later one does not replace it.
    if (m_failure == NoError)
        m_failure = code;
    onPartEnded();
}

void CContactListEditQuery::onPartEnded()
{
    // The parts may end in either order. The first takes the count from 2 to 1 and returns here,
    // the second takes it to 0 and goes on to decide the outcome.
    if (--m_partsLeft > 0 || hasEnded())
        return;
    if (m_failure == NoError) {
        emit complete();
        return;
    }
    if (!m_added) {
        failWith(m_failure);
        return;
    }
    // The deletion was refused and the addition taken: the contact would
    // sit in both groups. The addition goes, then the move fails.
    auto* const takeBack = new CContactListEditQuery(session());
    takeBack->removeContact(&m_moved);
    // The move ends only when the take-back has ended, and in both cases with the failure that
    // caused it: how the take-back itself went does not change the code.
    auto const fail = [this] { failWith(m_failure); };
    ZYL_NETWORK_CHECK(QObject::connect(takeBack, &CQuery::complete, this, fail));
    ZYL_NETWORK_CHECK(QObject::connect(takeBack, &CQuery::failed, this, fail));
    takeBack->launch();
}

void CContactListEditQuery::start()
{
    if (m_firstQuery) {
        m_firstQuery->launch();
        return;
    }
    // A step of a chain carries on the item the previous step had acknowledged.
    if (auto const* const previous = qobject_cast<CContactListEditQuery*>(sender()))
        m_item.tlvs = previous->entry().tlvs;
    // Tested after the TLVs have been taken over, so that a start or end step, which sends no
    // item, still passes them on to the step that follows it.
    if (m_operation == kListStartEdits || m_operation == kListEndEdits) {
        // Nothing answers these: written is done.
        sendSimpleSnac(kListFamily, m_operation, false);
        emit complete();
        return;
    }
    OscarPacket packet;
    addFlapHeader(&packet, 2);
    addSnacHeader(&packet, kListFamily, m_operation, true, 0);
    packet.appendValue(m_item, NValues::Items);
    writePacket<CRosterEditCoder>(packet);
    failUnlessAnswered();
}

void CContactListEditQuery::onResponse(OscarPacket* a_packet)
{
    _SNAC_HEADER const header = a_packet->value<_SNAC_HEADER>(NValues::SnacHeader);
    COscarConnection* const owner = session();
    if (owner)
        owner->unregisterRequest(header.requestId);
    // A reply without a result (an error SNAC with the edit's id) refuses
    // the edit as much as a non-zero result does.
    if (!a_packet->contains(NValues::ResultCode) || a_packet->value<unsigned short>(NValues::ResultCode) != 0) {
        failWith(AlreadyExists);
        return;
    }
    // What goes into the store is the item as it was sent; the acknowledgement is read only for
    // its result. addEntry serves additions and updates alike.
    if (COscarContactList* const store = owner ? owner->contactList() : nullptr) {
        if (m_operation == kListDelete)
            store->removeEntry(m_item);
        else
            store->addEntry(m_item);
    }
    // Emitted after the store has changed, so a listener that looks there finds the edit applied.
    emit complete();
}

} // namespace NZylNetwork::NOscar
