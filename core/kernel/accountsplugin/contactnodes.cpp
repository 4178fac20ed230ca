#include "cardnodes.h"
#include "nodefunctions.h"
#include "storageerrors.h"
#include "tags.h"
#include "zylaccountserailizator.h"

#include <weftline/logger/log.h>
#include <weftline/reference/asserter.h>
#include <zyl/kernel/iaccount.h>
#include <zyl/kernel/iaccountmanager.h>
#include <zyl/kernel/icontact.h>
#include <zyl/kernel/icontactfactory.h>
#include <zyl/kernel/izylcontact.h>
#include <zyl/kernel/izylcontactfactory.h>
#include <zyl/kernel/izylcontactgroup.h>

#include <algorithm>
#include <memory>

namespace NAccountsPlugins {

namespace {

std::wstring contactText(QString const& a_text)
{
    return a_text.toStdWString();
}

// Accepts a null node, so that the refusals below can log whatever they were given.
std::wstring contactNodeTag(NSerialize::CNodePtr const& a_node)
{
    return a_node ? a_node->tag().toStdWString() : L"null";
}

// A contact is stored while it is in a user group or in the group of
// contacts without one; the incoming group alone does not keep it.
bool isStoredContact(Ptr<IContact> const& a_contact, Ptr<IZylContactGroup> const& a_nullGroup)
{
    for (Ptr<IIterator<IZylContactGroup>> it = a_contact->groups(); it->isValid(); it->next()) {
        Ptr<IZylContactGroup> const group = it->value();
        if (group->isUserGroup() || group == a_nullGroup)
            return true;
    }
    return false;
}

// The stored protocol contacts of every Zyl contact, a_count Zyl contacts'
// a batch.
ObjectSource<IContact> storedContacts(Ptr<IZylAccount> const& a_zylAccount)
{
    Ptr<IZylContactGroup> const nullGroup = a_zylAccount->nullGroup();
    Ptr<IIterator<IZylContact>> const zyl = a_zylAccount->zylContacts();
    // The iterator is captured as a pointer, so each call goes on where the last one stopped and
    // the source can be run through only once. With 5 Zyl contacts and a_count 2 the batches cover
    // 2, 2 and 1 of them, answering true, true and false.
    return [nullGroup, zyl](size_t a_count, IdentifiedObjects<IContact>& a_contacts) {
        for (size_t taken = 0; taken < a_count && zyl->isValid(); ++taken, zyl->next()) {
            for (Ptr<IIterator<IContact>> it = zyl->value()->contactsIterator(); it->isValid(); it->next()) {
                Ptr<IContact> const contact = it->value();
                // saveContact() dereferences both the account and the Zyl contact, so a contact
                // lacking either is left out here.
                if (contact->account() && contact->zylContact() && isStoredContact(contact, nullGroup))
                    a_contacts.push_back({ contact->id(), contact });
            }
        }
        // Tells whether Zyl contacts remain, not whether this batch added something: a batch may
        // be empty and still answer true.
        return zyl->isValid();
    };
}

// Brings the "id" children of a contact's "groups" node in line with its
// user groups; other children stay. True when the node changed.
bool saveContactGroups(Ptr<IContact> const& a_contact, NSerialize::CNodePtr const& a_node)
{
    bool changed = false;
    NSerialize::CNodePtr groups = a_node->value(NTags::contactGroupsTag);
    if (!groups) {
        groups = a_node->append(NTags::contactGroupsTag, QString());
        changed = true;
    }
    // Starts with every stored "id" child; each group of the contact claims one below, and what is
    // left over is out of date. With A, A, B stored and the contact in A and C, the first A is
    // claimed, C is appended, and the second A and B are removed.
    QList<NSerialize::CNodePtr> unclaimed;
    for (NSerialize::CNodePtr const& child : *groups) {
        if (child->tag() == NTags::idTag)
            unclaimed << child;
    }
    for (Ptr<IIterator<IZylContactGroup>> it = a_contact->groups(); it->isValid(); it->next()) {
        Ptr<IZylContactGroup> const group = it->value();
        // Other groups are not written. A contact without a user group therefore keeps a "groups"
        // node with no ids, for which loadContact() falls back to the null group.
        if (!group->isUserGroup())
            continue;
        QString const id = group->id();
        auto const found = std::find_if(unclaimed.begin(), unclaimed.end(),
            [&](NSerialize::CNodePtr const& a_child) { return a_child->text() == id; });
        if (found != unclaimed.end()) {
            unclaimed.erase(found);
        } else {
            groups->append(NTags::idTag, id);
            changed = true;
        }
        LOG_TRACE << L"append group: " << contactText(id);
    }
    if (!unclaimed.isEmpty()) {
        removeChildNodes(groups, NodeSet(unclaimed.begin(), unclaimed.end()));
        changed = true;
    }
    return changed;
}

} // namespace

MarkGather<IContact> CZylAccountSerailizator::markedContacts() const
{
    Ptr<IZylContactGroup> const nullGroup = zylAccount()->nullGroup();
    QSet<Ptr<IContact>> const& changed = m_marks.contacts;
    QSet<Ptr<IContact>> const& regrouped = m_marks.regroupedContacts;
    return gatherMarks<IContact, IZylContact>(
        regrouped.isEmpty()     ? changed
            : changed.isEmpty() ? regrouped
                                : changed + regrouped,
        m_marks.zylContacts,
        [](Ptr<IZylContact> const& a_zylContact, std::function<void(Ptr<IContact> const&)> const& a_resolve) {
            for (Ptr<IIterator<IContact>> it = a_zylContact->contactsIterator(); it->isValid(); it->next())
                a_resolve(it->value());
        },
        [this, nullGroup](Ptr<IContact> const& a_contact) {
            return a_contact->account() && holds(a_contact->zylContact()) && isStoredContact(a_contact, nullGroup);
        });
}

// The walk keeps a callback that holds this serializer by plain pointer, so it must not outlive
// the serializer.
std::unique_ptr<CKeepInStepWalk> CZylAccountSerailizator::contactsWalk(CNodePtr const& a_contacts)
{
    LOG_TRACE << L"Записать контакты";
    return std::make_unique<CKeepInStepWalk>(
        a_contacts, NTags::contactTag, storedContacts(zylAccount()),
        [this](IdentifiedObject<IContact> const& a_contact, CNodePtr const& a_node) {
            return saveContact(a_contact.object, a_node);
        },
        CKeepInStepWalk::IdOrder);
}

bool CZylAccountSerailizator::saveContact(Ptr<IContact> const& a_contact, CNodePtr const& a_node)
{
    QString const id = a_contact->id();
    LOG_TRACE << L"Запись контакта " << contactText(id);
    ZYL_ASSERT(m_isLoaded);
    QString const accountId = sharedAccountId(a_contact->account());
    QString const zylContactId = a_contact->zylContact()->id();
    QString const uin = a_contact->uin();
    // Each call stands before "|| changed", because the other way round an earlier change would
    // short-circuit the later writes.
    bool changed = setTextToChild(a_node, NTags::accountIdTag, accountId, false);
    changed = setTextToChild(a_node, NTags::zylCotnactIdTag, zylContactId, false) || changed;
    changed = setTextToChild(a_node, NTags::uinTag, uin, false) || changed;
    LOG_TRACE << L"save: id " << contactText(id) << L", account_id " << contactText(accountId) << L", zyl_contact_id "
              << contactText(zylContactId) << L", uin" << contactText(uin);
    changed = saveContactGroups(a_contact, a_node) || changed;
    // Cards go only into the local copy. Their changes are passed to keepLocalOnlyChange() and
    // kept out of the return value, so a changed card alone does not make this method answer true.
    if (isLocal()) {
        bool carded = saveVCardNode(a_contact, a_node);
        CNodePtr card = a_node->value(NTags::protocolCardTag);
        bool const made = !card;
        if (made)
            card = std::make_shared<NSerialize::CNode>(NTags::protocolCardTag, QString());
        carded = a_contact->savePCard(card) || carded;
        // As with the vCard, a new node is appended only once savePCard() has put something into
        // it.
        if (made && !card->isEmpty()) {
            a_node->append(card);
            carded = true;
        }
        keepLocalOnlyChange(carded);
    }
    return saveCaption(a_contact, a_node) || changed;
}

QString CZylAccountSerailizator::sharedAccountId(Ptr<IAccount> const& a_account)
{
    // insert() returns the element already in the set when the id is known, so the nodes of an
    // account's contacts share one string instead of holding a copy each.
    return *m_accountIds.insert(a_account->id());
}

void CZylAccountSerailizator::checkContactsList(CNodePtr const& a_contacts)
{
    ZYL_ASSERT(!m_isLoaded);
    if (!isContactsNode(a_contacts)) {
        LOG_WARN << L"Узел " << contactNodeTag(a_contacts) << L" не является узлом списка контактов";
        refuse("invalide contactse liste");
    }
    LOG_TRACE << L"Загрузка контактов";
}

void CZylAccountSerailizator::loadContact(CNodePtr const& a_node)
{
    ZYL_ASSERT(!m_isLoaded);
    if (!isContactNode(a_node)) {
        LOG_WARN << L"Узел " << contactNodeTag(a_node) << L" не является узлом контатка";
        refuse("invalide contacte node");
    }
    QString const uin = childText(a_node, NTags::uinTag);
    QString const accountId = childText(a_node, NTags::accountIdTag);
    QUuid const zylContactId(childText(a_node, NTags::zylCotnactIdTag));
    QStringList groupIds;
    if (CNodePtr const groups = a_node->value(NTags::contactGroupsTag)) {
        for (CNodePtr const& child : *groups) {
            if (child->tag() == NTags::idTag)
                groupIds << child->text();
        }
    }
    if (uin.isEmpty()) {
        LOG_WARN << L"Контакт без uin'а не может быть создан";
        refuse("invalide contacte uine");
    }
    Ptr<IAccount> const account = accountById(accountId);
    if (!account) {
        LOG_ERROR << L"Для контакта " << contactText(uin) << L" неверно указан id аккаунта:" << contactText(accountId);
        refuse("invalide accounte ide fore contacte");
    }
    LOG_TRACE << L"Попробуем получить контакт c uin: " << contactText(uin) << L" в аккаунте: "
              << contactText(account->id());
    Ptr<IAccountManager> const manager = accountManager();
    Ptr<IContact> const contact = manager->contactFactory()->create(uin, account);
    LOG_TRACE << L"Проверим синхронизацию с протоколом";
    if (account->isContactListLoaded()) {
        if (!contact->isInContactList()) {
            LOG_TRACE << L"Контакт лист аккаунта " << contactText(account->id()) << L" загружен без контакта "
                      << contactText(uin) << L". Игнорируем контакт";
            return;
        }
    } else {
        LOG_TRACE << L"Аккаунт " << contactText(account->id())
                  << L" не загружен. Синхронизация с протоколом невозможна. Грузим текущую версию";
        LOG_TRACE << L"Попробуем получить группы";
        QList<Ptr<IZylContactGroup>> groups;
        for (QString const& groupId : qAsConst(groupIds)) {
            // An empty id names no group, like any unknown one: it must not
            // cost the contact its other groups.
            Ptr<IZylContactGroup> const group = groupId.isEmpty() ? nullptr : groupById(groupId);
            if (!group)
                continue;
            LOG_TRACE << L"Получена группу для контакта " << contactText(group->id());
            groups << group;
        }
        if (groups.isEmpty()) {
            LOG_TRACE << L"Группы не найдены. Поместим в специальную группу";
            groups << zylAccount()->nullGroup();
        }
        contact->setPreloadGroup(groups);
    }
    LOG_TRACE << L"Попробуем получить zyl контакт zcId " << contactText(zylContactId.toString());
    Ptr<IZylContactFactory> const zylFactory = manager->zylContactFactory();
    Ptr<IZylContact> zylContact;
    if (zylContactId.isNull()) {
        LOG_ERROR << L"Uin для зыл контакт указан неверно. Создадим зыл контакт с новым uin'ом";
        zylContact = zylFactory->create(zylAccount(), QUuid());
    } else {
        zylContact = m_unjoinedZylContacts.take(zylContactId);
        if (!zylContact)
            zylContact = zylContactById(zylContactId);
        if (!zylContact) {
            LOG_WARN << L"Зыл контакт с id " << contactText(zylContactId.toString())
                     << L" не был заргружен из КЛ. Создаем его";
            zylContact = zylFactory->create(zylAccount(), zylContactId);
            loadMadeZylContactProperties(zylContact, zylContactId);
        }
    }
    LOG_TRACE << L"Установим зыл контакт для контакт в новый zyl контакт";
    if (contact->zylContact() != zylContact) {
        LOG_TRACE << L"Соединим зыл контакт и контакт";
        manager->contactFactory()->attache(contact, zylContact);
        if (!zylContact->isInContactList())
            zylFactory->attache(zylContact);
    }
    contact->loadVCard(a_node->value(NTags::vCardTag));
    contact->loadPCard(a_node->value(NTags::protocolCardTag));
    loadCaption(contact, a_node);
}

Ptr<IContact> CZylAccountSerailizator::contactById(QString const& a_id) const
{
    // Only a null id is refused; an id that matches nothing gives a null contact, which the caller
    // has to check for.
    if (a_id.isNull())
        refuse("empty or invalide contact id");
    if (Ptr<IContact> const contact = zylAccount()->contactById(a_id))
        return contact;
    // Falls back to the serializer's own table for a contact the account does not find by this id.
    return m_contactsById.value(a_id);
}

} // namespace NAccountsPlugins
