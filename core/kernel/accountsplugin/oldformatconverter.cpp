/*
 * Converts the old nested contact list into a flat node tree in two passes. read() walks the
 * document, accounts first, then groups, their Zyl contacts and their contacts, and gathers the
 * records in an OldList; the build functions then write one section each from it. The nesting
 * survives as ids stamped on each contact. A fault in the required structure ends the conversion
 * through refuse(), while a single bad item is logged and skipped.
 */
#include "oldformatconverter.h"

#include "oldformat.h"
#include "storageerrors.h"
#include "tags.h"

#include <weftline/logger/log.h>

#include <QMap>

namespace NAccountsPlugins {

namespace {

using Index = QMultiMap<QString, QDomElement>;

QString const kScheme = QStringLiteral("://");

// What was read, one record per key; a later insertion replaces an earlier
// one, and since every level is visited in reverse document order the
// element that comes first in the document wins.
struct OldList
{
    // Keyed by the old identifier, because that is what a contact's "account" attribute names. The
    // maps are sorted, so the sections come out in key order, not in document order.
    QMap<QString, OldAccount> accounts;
    QMap<QString, OldGroup> groups;
    QMap<QUuid, OldZylContact> zylContacts;
    // Keyed by uin and old account id, so a contact listed under several groups or Zyl contacts is
    // kept once, with one group and one Zyl contact.
    QMap<QString, OldContact> contacts;
};

std::wstring text(QString const& a_text)
{
    return a_text.toStdWString();
}

QString uuidText(QUuid const& a_id)
{
    return a_id.toString(QUuid::WithBraces);
}

// Adds to the list the contacts of one Zyl contact. The group and the Zyl contact are handed down
// because the contact's own element names neither.
void readContacts(
    QDomElement const& a_zylContact, OldGroup const& a_group, QUuid const& a_zylContactId, OldList& a_list)
{
    // The first "contacts", in document order.
    QDomElement const contacts = a_zylContact.firstChildElement(NTags::contactsTag);
    if (contacts.isNull())
        return;
    LOG_TRACE << L"Грузим контакты";
    Index const index = domElementList(contacts);
    for (auto it = index.begin(); it != index.end(); ++it) {
        OldContact contact = contactFromOldFormat(it.value());
        if (contact.isNull) {
            LOG_TRACE << L"Плохой контакт в узле " << text(it.key());
            continue;
        }
        // Both ids must be set before the insertion, since the map stores a copy of the record.
        contact.groupId = a_group.id;
        contact.zylContactId = a_zylContactId;
        LOG_TRACE << L"Найден контакт " << text(contact.uin) << L" " << text(contact.accountId) << L" "
                  << text(uuidText(contact.zylContactId)) << L" " << text(contact.groupId);
        // The key uses the old account id: uin 200 under account "a1" gives "200#a1". The
        // identifier written to the new tree is built separately in buildContacts.
        a_list.contacts.insert(contact.uin + QLatin1Char('#') + contact.accountId, contact);
    }
}

void readZylContacts(QDomElement const& a_group, OldGroup const& a_record, OldList& a_list)
{
    // value() gives a null element for a missing tag; a group without the section is valid and
    // merely has no contacts.
    QDomElement const zylContacts = domElementList(a_group).value(NTags::zylContactsTag);
    if (zylContacts.isNull())
        return;
    LOG_TRACE << L"Грузим зыл контакты";
    Index const index = domElementList(zylContacts);
    for (auto it = index.begin(); it != index.end(); ++it) {
        OldZylContact const zylContact = zylContactFromOldFormat(it.value());
        // Skipping the element skips its contacts too, as there would be no id to attach them to.
        if (zylContact.isNull) {
            LOG_TRACE << L"Плохой зыл контакт в узле " << text(it.key());
            continue;
        }
        LOG_TRACE << L"Найден зыл контакт " << text(uuidText(zylContact.id)) << L" " << text(zylContact.caption);
        // When two elements share an id, only one record stays, but readContacts runs for both, so
        // the contacts of both end up under that id.
        a_list.zylContacts.insert(zylContact.id, zylContact);
        readContacts(it.value(), a_record, zylContact.id, a_list);
    }
}

OldList read(QDomDocument const& a_document)
{
    QDomElement const root = a_document.documentElement();
    if (root.tagName() != QLatin1String("xml"))
        refuse("Invalide root xml tag");
    Index const rootIndex = domElementList(root);
    // The index is sorted by tag, so begin() is the smallest tag and not the first in the
    // document. An only child is taken whatever its tag is.
    if (rootIndex.isEmpty() || (rootIndex.size() > 1 && rootIndex.begin().key() != QLatin1String("zyl_accounts")))
        refuse("Invalide zyl_accounts tag under xml tag");
    Index const container = domElementList(rootIndex.begin().value());
    // The accounts and groups sections must exist, but either may be empty.
    QDomElement const accounts = container.value(NTags::accountsTag);
    if (accounts.isNull())
        refuse("accounts list not found");

    OldList list;
    Index const accountIndex = domElementList(accounts);
    for (auto it = accountIndex.begin(); it != accountIndex.end(); ++it) {
        OldAccount const account = accountFromOldFormat(it.value());
        if (account.isNull) {
            LOG_TRACE << L"Плохой аккаунт в узле " << text(it.key());
            continue;
        }
        LOG_TRACE << L"Нашли аккаунт " << text(account.id) << L" " << text(account.uin) << L" "
                  << text(account.protocol);
        list.accounts.insert(account.id, account);
    }

    QDomElement const groups = container.value(QStringLiteral("zyl_groups"));
    if (groups.isNull())
        refuse("groups list not found");
    Index const groupIndex = domElementList(groups);
    for (auto it = groupIndex.begin(); it != groupIndex.end(); ++it) {
        OldGroup const group = groupFromOldFormat(it.value());
        // A rejected group takes everything nested in it along: its Zyl contacts are not read.
        if (group.isNull) {
            LOG_TRACE << L"Плохая группа в узле " << text(it.key());
            continue;
        }
        LOG_TRACE << L"Найдена группа " << text(group.id) << L" " << text(group.caption);
        list.groups.insert(group.id, group);
        readZylContacts(it.value(), group, list);
    }
    return list;
}

QString accountId(OldAccount const& a_account)
{
    return a_account.network + kScheme + a_account.uin;
}

void buildAccounts(NSerialize::CNodePtr const& a_root, OldList const& a_list)
{
    NSerialize::CNodePtr const accounts = a_root->append(NTags::accountsTag, QString());
    for (OldAccount const& account : a_list.accounts) {
        LOG_TRACE << L"Добавить аккаунт (uin, protocol, id): " << text(account.uin) << L" " << text(account.protocol)
                  << L" " << text(account.id);
        NSerialize::CNodePtr const node = accounts->append(NTags::accountTag, QString());
        node->append(NTags::uinTag, account.uin);
        node->append(NTags::protocolTag, account.protocol);
        node->append(NTags::idTag, accountId(account));
        node->append(NTags::networkTag, account.network);
    }
}

void buildGroups(NSerialize::CNodePtr const& a_root, OldList const& a_list)
{
    NSerialize::CNodePtr const groups = a_root->append(NTags::groupsTag, QString());
    for (OldGroup const& group : a_list.groups) {
        LOG_TRACE << L"Добавить группу (caption, id): " << text(group.caption) << L" " << text(group.id);
        NSerialize::CNodePtr const node = groups->append(NTags::groupTag, QString());
        node->append(NTags::captionTag, group.caption);
        node->append(NTags::idTag, group.id);
    }
}

void buildZylContacts(NSerialize::CNodePtr const& a_root, OldList const& a_list)
{
    // Like the other sections, it is appended even when there is nothing to put in it.
    NSerialize::CNodePtr const zylContacts = a_root->append(NTags::zylContactsTag, QString());
    for (OldZylContact const& zylContact : a_list.zylContacts) {
        LOG_TRACE << L"Добавить зыл контакт (id, caption): " << text(uuidText(zylContact.id)) << L" "
                  << text(zylContact.caption);
        NSerialize::CNodePtr const node = zylContacts->append(NTags::zylContactTag, QString());
        node->append(NTags::idTag, uuidText(zylContact.id));
        // Only a missing caption leaves the card out; an empty one is written as an empty "FN".
        if (!zylContact.caption.isNull())
            node->append(NTags::vCardTag, QString())->append(QStringLiteral("FN"), zylContact.caption);
    }
}

void buildContacts(NSerialize::CNodePtr const& a_root, OldList const& a_list)
{
    NSerialize::CNodePtr const contacts = a_root->append(NTags::contactsTag, QString());
    for (OldContact const& contact : a_list.contacts) {
        LOG_TRACE << L"Добавить контакт (uin, aId, zId, gId) : " << text(contact.uin) << L" " << text(contact.accountId)
                  << L" " << text(uuidText(contact.zylContactId)) << L" " << text(contact.groupId);
        // The old account id is resolved to the record here, as network and account uin are both
        // needed below. A contact whose account was missing or rejected is dropped.
        auto const account = a_list.accounts.find(contact.accountId);
        if (account == a_list.accounts.end()) {
            LOG_TRACE << L"Аккаунта " << text(contact.accountId) << L" не найден в старом контакт листе";
            continue;
        }
        NSerialize::CNodePtr const node = contacts->append(NTags::contactTag, QString());
        node->append(NTags::uinTag, contact.uin);
        node->append(NTags::accountIdTag, accountId(*account));
        node->append(NTags::zylCotnactIdTag, uuidText(contact.zylContactId));
        node->append(NTags::idTag, account->network + kScheme + contact.uin + QLatin1Char('#') + account->uin);
        node->append(NTags::contactGroupsTag, QString())->append(NTags::idTag, contact.groupId);
    }
}

} // namespace

// The whole document is read before the first node is made, so a refusal leaves no half-built tree
// behind.
NSerialize::CNodePtr convertFromOldToPlaintNodes(QDomDocument const& a_document)
{
    LOG_DEBUG << L"Конверировать старый формат в новый";
    OldList const list = read(a_document);
    NSerialize::CNodePtr const root = std::make_shared<NSerialize::CNode>(NTags::zylAccountTag);
    buildAccounts(root, list);
    buildGroups(root, list);
    buildZylContacts(root, list);
    buildContacts(root, list);
    return root;
}

} // namespace NAccountsPlugins
