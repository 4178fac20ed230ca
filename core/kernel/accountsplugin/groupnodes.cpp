/*
 * Moves groups and Zyl contacts between the account's objects and the nodes of the serialization
 * tree. Saving requires m_isLoaded: each group or contact is handed with its node to a save method
 * that returns whether the node changed. Loading runs while m_isLoaded is still unset: nodes are
 * checked, objects are made through the account manager's factories, and the groups found are
 * noted in m_loadedGroups. unnamedGroups() then uses that set to list the groups the file does not
 * name, and deleteZylGroups() removes those that are empty.
 */
#include "accountreaders.h"
#include "cardnodes.h"
#include "nodefunctions.h"
#include "storageerrors.h"
#include "tags.h"
#include "zylaccountserailizator.h"

#include <weftline/logger/log.h>
#include <weftline/reference/asserter.h>
#include <zyl/kernel/iaccount.h>
#include <zyl/kernel/iaccountmanager.h>
#include <zyl/kernel/izylcontact.h>
#include <zyl/kernel/izylcontactfactory.h>
#include <zyl/kernel/izylcontactgroup.h>
#include <zyl/kernel/izylcontactgroupfactory.h>

#include <algorithm>
#include <memory>
#include <utility>

namespace NAccountsPlugins {

namespace {

std::wstring groupText(QString const& a_text)
{
    return a_text.toStdWString();
}

std::wstring groupNodeTag(NSerialize::CNodePtr const& a_node)
{
    return a_node ? a_node->tag().toStdWString() : L"null";
}

// An account's id and the group's id on its server, as written.
using ServerGroupId = QPair<QString, QString>;

// Gives the pairs in the order of the nodes, unsorted. When a_nodes is given it also collects the
// matching nodes, so that a caller can take out exactly what it has compared.
QList<ServerGroupId> writtenServerGroupIds(NSerialize::CNodePtr const& a_node, NodeSet* a_nodes = nullptr)
{
    QList<ServerGroupId> ids;
    for (NSerialize::CNodePtr const& child : *a_node) {
        if (child->tag() != NTags::serverGroupTag)
            continue;
        ids.append(qMakePair(childText(child, NTags::accountIdTag), childText(child, NTags::idTag)));
        if (a_nodes)
            a_nodes->insert(child);
    }
    return ids;
}

// The servers' group ids are numbers; any other id is kept as its text.
QVariant serverGroupIdValue(QString const& a_text)
{
    // "17" becomes the number 17 and "abc" stays text. A number too large for an int, such as
    // "3000000000", fails the conversion and stays text too, so no digits are lost.
    bool isNumber = false;
    int const number = a_text.toInt(&isNumber);
    return isNumber ? QVariant(number) : QVariant(a_text);
}

} // namespace

bool CZylAccountSerailizator::saveGroups(CNodePtr const& a_groups)
{
    LOG_TRACE << L"Записать группы";
    IdentifiedObjects<IZylContactGroup> groups = sortedById(zylAccount()->groupsIterator(false));
    // Groups that are not the user's own get no node. remove_if keeps the order of the rest, so
    // the list is still sorted by id when keepInStep takes it.
    groups.erase(std::remove_if(groups.begin(), groups.end(),
                     [](IdentifiedObject<IZylContactGroup> const& a_group) { return !a_group.object->isUserGroup(); }),
        groups.end());
    return keepInStep(a_groups, NTags::groupTag, std::move(groups),
        [this](IdentifiedObject<IZylContactGroup> const& a_group, CNodePtr const& a_node) {
            return saveGroup(a_group.object, a_node);
        });
}

bool CZylAccountSerailizator::saveGroup(Ptr<IZylContactGroup> const& a_group, CNodePtr const& a_node)
{
    LOG_TRACE << L"Запись группы " << groupText(a_group->id());
    ZYL_ASSERT(m_isLoaded);
    bool const changed = setTextToChild(a_node, NTags::captionTag, a_group->caption(), false);
    // The server ids belong to the local tree alone. Their change goes to keepLocalOnlyChange and
    // not into the result, which therefore speaks of the caption only.
    if (isLocal())
        keepLocalOnlyChange(saveServerGroupIds(a_group, a_node));
    return changed;
}

// Each id a "server_group" child with the account's id and the group's id
// there, after the children older files have: the next run's sign-on then
// knows a group that a second client renamed or deleted meanwhile.
bool CZylAccountSerailizator::saveServerGroupIds(Ptr<IZylContactGroup> const& a_group, CNodePtr const& a_node)
{
    QList<ServerGroupId> ids;
    for (QPair<Ptr<IAccount>, QVariant> const& id : a_group->serverGroupIds()) {
        if (id.first->isInZylAccount())
            ids.append(qMakePair(sharedAccountId(id.first), id.second.toString()));
    }
    // Sorted by account id, then group id, so that the order serverGroupIds() gives does not count
    // as a change. Nodes written as (b, 2), (a, 1) differ from the sorted (a, 1), (b, 2) and are
    // rewritten once; the next save finds them equal.
    std::sort(ids.begin(), ids.end());
    NodeSet written;
    // The comparison also fills the set of old nodes. With no ids and no nodes both lists are
    // empty, and the node is left untouched.
    if (writtenServerGroupIds(a_node, &written) == ids)
        return false;
    // Any difference replaces the whole set: a single changed id takes out all the old children
    // and appends all the current ones.
    removeChildNodes(a_node, written);
    for (ServerGroupId const& id : qAsConst(ids)) {
        CNodePtr const child = a_node->append(NTags::serverGroupTag, QString());
        child->append(NTags::accountIdTag, id.first);
        child->append(NTags::idTag, id.second);
    }
    return true;
}

// Only builds the walk; the nodes change as the caller runs it. The callback holds this, so the
// walk must not outlive the serializer.
std::unique_ptr<CKeepInStepWalk> CZylAccountSerailizator::zylContactsWalk(CNodePtr const& a_zylContacts)
{
    return std::make_unique<CKeepInStepWalk>(
        a_zylContacts, NTags::zylContactTag, sourceOf(zylAccount()->zylContacts()),
        [this](IdentifiedObject<IZylContact> const& a_zylContact, CNodePtr const& a_node) {
            return saveZylContact(a_zylContact.object, a_node);
        },
        CKeepInStepWalk::IdOrder);
}

bool CZylAccountSerailizator::saveZylContact(Ptr<IZylContact> const& a_zylContact, CNodePtr const& a_node)
{
    LOG_TRACE << L"Запись zylContact";
    ZYL_ASSERT(m_isLoaded);
    // The card's result is kept in a variable first, because both saves must run. Joined directly
    // with ||, a change in one would skip the other.
    bool const card = saveVCardNode(a_zylContact, a_node);
    return saveCaption(a_zylContact, a_node) || card;
}

void CZylAccountSerailizator::loadGroups(CNodePtr const& a_groups)
{
    ZYL_ASSERT(!m_isLoaded);
    if (!isGroupsNode(a_groups)) {
        LOG_WARN << L"Узел " << groupNodeTag(a_groups) << L" не является узлом списка групп";
        refuse("invalide groups list");
    }
    LOG_TRACE << L"Загрузка списка групп";
    // Set before the children are read, so a list without any group still counts as read, and
    // unnamedGroups() then returns all the groups the account has.
    m_groupsListRead = true;
    // Each child is read in a runLogged of its own, so a refused group is logged and the ones
    // after it are still read.
    for (CNodePtr const& child : NSerialize::CNode::Children(a_groups->children()))
        runLogged([&] { loadGroup(child); }, kLoadErrorPrefix);
}

void CZylAccountSerailizator::loadGroup(CNodePtr const& a_node)
{
    ZYL_ASSERT(!m_isLoaded);
    if (!isGroupNode(a_node)) {
        LOG_WARN << L"Узел " << groupNodeTag(a_node) << L" не является узлом группой";
        refuse("invalide group list");
    }
    QString const id = load::id(a_node);
    QString const caption = load::caption(a_node);
    // A group's id is its caption, and only the caption is passed on to the factory. "Work" with
    // "Work" is accepted, "Work" with "Office" is refused, and so are two empty texts.
    if (id.isEmpty() || caption != id) {
        LOG_WARN << L"Ошибочкая информация о группе " << L"id: " << groupText(id) << L" caption: "
                 << groupText(caption);
        refuse("invalide group");
    }
    LOG_TRACE << L"Загрузка группы id: " << groupText(id) << L" заголовок: " << groupText(caption);
    Ptr<IZylContactGroupFactory> const factory = accountManager()->groupFactory();
    Ptr<IZylContactGroup> const group = factory->create(caption, zylAccount(), QString());
    // The factory may hand back a group that is in the account already; only one that is not gets
    // attached.
    if (!group->isInZylAccount())
        factory->attache(group);
    if (isLocal())
        loadServerGroupIds(group, a_node);
    // Noted last, once the group is complete. A group missing from this set is one unnamedGroups()
    // reports as not named by the file.
    m_loadedGroups.insert(group);
}

// An id of an account the file does not hold, or an empty one, is left.
void CZylAccountSerailizator::loadServerGroupIds(Ptr<IZylContactGroup> const& a_group, CNodePtr const& a_node)
{
    for (ServerGroupId const& id : writtenServerGroupIds(a_node)) {
        // The account has to be known by now: ids of one that accountById() cannot find are passed
        // over, so accounts must be loaded before groups.
        Ptr<IAccount> const account = id.first.isEmpty() ? nullptr : accountById(id.first);
        if (!account || id.second.isEmpty()) {
            LOG_DEBUG << L"Пропущен серверный id группы " << groupText(a_group->id()) << L": аккаунт "
                      << groupText(id.first) << L", id " << groupText(id.second);
            continue;
        }
        a_group->addFormerServerGroupId(account, serverGroupIdValue(id.second));
    }
}

// Checks the list node only. The contacts in it are read one at a time by loadZylContact(), which
// lets a long list be loaded in steps.
void CZylAccountSerailizator::checkZylContactsList(CNodePtr const& a_zylContacts)
{
    ZYL_ASSERT(!m_isLoaded);
    if (!isZylContactsNode(a_zylContacts)) {
        LOG_WARN << L"Узел " << groupNodeTag(a_zylContacts) << L" не является узлом списка зыл контактов";
        refuse("invalide zyle contactse liste");
    }
    LOG_TRACE << L"Загрузка зыл контактов";
}

void CZylAccountSerailizator::loadZylContact(CNodePtr const& a_node)
{
    ZYL_ASSERT(!m_isLoaded);
    if (!isZylContactNode(a_node)) {
        LOG_ERROR << L"Узел " << groupNodeTag(a_node) << L" не является узлом зыл контакта";
        refuse("invalide zyle contacte nodee");
    }
    QUuid const uuid(load::id(a_node));
    // A missing id, a malformed one and the all-zero one each give a null QUuid, so this one check
    // covers them all.
    if (uuid.isNull()) {
        LOG_ERROR << L"Ну удалось прочитать id зыл контакта";
        refuse("invalide zyle cotnacte ide");
    }
    LOG_TRACE << L"Загрузка zyl контакта с id " << groupText(uuid.toString());
    Ptr<IZylContact> const zylContact = accountManager()->zylContactFactory()->create(zylAccount(), uuid);
    // The contact must exist first, as its properties, card and caption are loaded into the object
    // made above.
    loadMadeZylContactProperties(zylContact, uuid);
    zylContact->loadVCard(a_node->value(NTags::vCardTag));
    loadCaption(zylContact, a_node);
    // Each contact made here is held past this call; those outside the contact list are also kept
    // by id.
    m_heldZylContacts << zylContact;
    if (!zylContact->isInContactList())
        m_unjoinedZylContacts.insert(uuid, zylContact);
}

// To be called once a load, after the groups are read: it empties m_loadedGroups but leaves
// m_groupsListRead set, so a second call would list every group. With A and B in the file and A, B
// and C in the account, it returns C.
QList<Ptr<IZylContactGroup>> CZylAccountSerailizator::unnamedGroups()
{
    QList<Ptr<IZylContactGroup>> unnamed;
    // Without a "groups" list read (a damaged file, a copy without groups)
    // the file says nothing about which groups should go.
    if (m_groupsListRead) {
        for (Ptr<IIterator<IZylContactGroup>> it = zylAccount()->groupsIterator(false); it->isValid(); it->next()) {
            if (!m_loadedGroups.contains(it->value()))
                unnamed << it->value();
        }
    }
    m_loadedGroups.clear();
    return unnamed;
}

void CZylAccountSerailizator::deleteZylGroups(QList<Ptr<IZylContactGroup>> const& a_unnamed)
{
    for (Ptr<IZylContactGroup> const& group : a_unnamed) {
        // Checked at the time of removal, since the list was made earlier: a group may have left
        // the account or gained contacts since. An iterator that is valid at its start means at
        // least one contact, and such a group stays.
        if (!group->isInZylAccount() || group->zylContactsIterator()->isValid())
            continue;
        LOG_TRACE << L"delete group: " << groupText(group->id());
        group->remove();
    }
}

Ptr<IZylContactGroup> CZylAccountSerailizator::groupById(QString const& a_id) const
{
    if (a_id.isEmpty())
        refuse("empty group id");
    return zylAccount()->groupById(a_id);
}

Ptr<IZylContact> CZylAccountSerailizator::zylContactById(QUuid const& a_id) const
{
    if (a_id.isNull())
        refuse("empty or invalide zyl contact id (guid)");
    // The account looks contacts up by text, here the form in braces that QUuid::toString() gives.
    return zylAccount()->zylContactById(a_id.toString());
}

} // namespace NAccountsPlugins
