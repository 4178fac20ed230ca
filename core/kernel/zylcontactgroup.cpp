#include "zylcontactgroup.h"

#include "account.h"
#include "accountmanager.h"
#include "contact.h"
#include "factory/zylcontactgroupfactory.h"
#include "postfailure.h"
#include "zylaccount.h"
#include "zylcontact.h"
#include "zylcore.h"
#include <weftline/defer/defer_callbacks.h>
#include <weftline/defer/wait_list.h>
#include <weftline/logger/log.h>
#include <weftline/reference/iterator_impl.h>
#include <weftline/sequence/logic_error.h>
#include <weftline/sequence/notify.h>

#include <QCoreApplication>

namespace NKernel {

ZYL_DEFINE_ERROR(removeGroupFromAllAccountError, "Не удалось удалить группу \"%1\" из некоторых аккаунтов");
ZYL_DEFINE_ERROR(deleteNonUserGroupError, "Специальная группа \"%1\" не может быть удалена");
// Used by setCaption(), not by remove(): the text says that a special group can't be renamed.
ZYL_DEFINE_ERROR(removeNonUserGroupError, "Специальная группа \"%1\" не может быть переименована");

// ICheckException is a virtual base, so the most derived class has to construct it; the text the
// user reads goes to CCheckException.
GroupNameExistException::GroupNameExistException(QString const& a_caption)
    : ICheckException("check exception")
    , CCheckException(QCoreApplication::translate("QObject", "Группы с именем \"%1\" уже существует.").arg(a_caption))
{
}

CZylContactGroup::CZylContactGroup(Ptr<CZylAccount> const& a_zylAccount, QString const& a_caption)
    : CZylGroupNode(a_zylAccount)
    , m_caption(a_caption)
{
    // A change of a group is a change of its Zyl account's contact list; its
    // contacts' nodes hold only its caption, which a group never changes
    // (a rename moves them to a group of the new caption).
    CZylAccount* const zylAccount = a_zylAccount.get();
    ZYL_ASSERT(QObject::connect(this, &CZylContactGroup::updateProperties, zylAccount,
        [zylAccount] { zylAccount->announceListChange({ IZylAccount::ListChange::NoItem }, false); }));
}

CZylContactGroup::~CZylContactGroup() = default;

void CZylContactGroup::protocolIdsChanged()
{
    announceListDataChange();
}

void CZylContactGroup::storedPropertiesChanged()
{
    announceListDataChange();
}

void CZylContactGroup::announceListDataChange()
{
    if (Ptr<CZylAccount> const zylAccount = _zylAccount())
        zylAccount->announceListChange({ IZylAccount::ListChange::NoItem }, false);
}

Ptr<IZylCore> CZylContactGroup::core()
{
    return _core();
}

Ptr<IZylCore const> CZylContactGroup::core() const
{
    return _core();
}

// Call it once a Ptr holds the group, since it hands out _this_ptr(), and before the group is
// attached. It lets the Zyl account find the group by id while it is not yet in the contact list;
// without a Zyl account nothing is cached.
void CZylContactGroup::init()
{
    ZYL_ASSERT(!isAttachedToZylAccount());
    if (Ptr<CZylAccount> const zylAccount = _zylAccount())
        zylAccount->_cacheGroupById(id(), _this_ptr(this));
}

bool CZylContactGroup::isInContactList() const
{
    return isAttachedToZylAccount();
}

bool CZylContactGroup::isInZylAccount() const
{
    return isAttachedToZylAccount();
}

QString CZylContactGroup::id() const
{
    return caption();
}

QString CZylContactGroup::caption() const
{
    return m_caption;
}

// Refuses in two ways: a special group gets a failed defer, while an empty or taken caption is
// thrown as an exception, by pointer. A caller has to be ready for both.
Ptr<defer::defer_base> CZylContactGroup::setCaption(QString const& a_caption)
{
    LOG_INFO << L"Запрос на переименование группы " << id().toStdWString() << L" в " << a_caption.toStdWString();
    if (!isUserGroup())
        return defer::create_error(notification::CError(removeNonUserGroupError, caption()));
    if (a_caption.isEmpty()) {
        throw new notify<undefineError>(
            QCoreApplication::translate("NKernel::CZylContactGroup", "Имя группы не может быть пустым."),
            QStringLiteral("@error@"), QString());
    }
    Ptr<CZylAccount> const zylAccount = _zylAccount();
    ZYL_ASSERT(zylAccount);
    // Case is ignored: with "Work" in the list, a rename to "WORK" is refused just as one to
    // "Work" is.
    for (Ptr<CZylContactGroup> const& group : zylAccount->allZylGroups()) {
        if (group->caption().compare(a_caption, Qt::CaseInsensitive) == 0)
            throw new GroupNameExistException(a_caption);
    }
    emit zylAccount->contactListChangedByUser(true);

    // These are the accounts with protocol records of this group. When there are some, they carry
    // the rename and this object keeps its old caption.
    QSet<Ptr<CAccount>> const accounts = allAccounts();
    if (!accounts.isEmpty()) {
        // The group under the new caption comes back from the accounts'
        // reports of the rename. Each refusal is told as it comes.
        Ptr<defer::wait_list<void>> const renames = defer::create_wait_list();
        for (Ptr<CAccount> const& account : accounts) {
            Ptr<defer::defer_base> const renamed = account->renameGroup(_this_ptr(this), a_caption);
            postFailureOf(renamed);
            renames->addDefer(renamed);
        }
        renames->wait_all_done();
        return renames;
    }

    LOG_INFO << L"Группы нет в протоколах. Если нет контактов, то удалим и добавим новую";
    Ptr<CZylContactGroup> const self = _this_ptr(this);
    // No account has a record of the group, yet a contact may still name it. Replacing the group
    // would then pull it from under that contact, so the rename fails, here without a text.
    for (Ptr<CAccount> const& account : zylAccount->allAccounts()) {
        for (Ptr<CContact> const& contact : account->_allContacts()) {
            if (contact->allGroups().contains(self))
                return defer::create_error();
        }
    }
    Ptr<CZylContactGroupFactory> const factory = _accountManager()->_groupFactory();
    // The id can't change in place, so "Work" becomes "Job" by making a group "Job", copying the
    // properties and flags, attaching it and then removing "Work". Copying comes before attaching
    // so that the new group enters the list complete. The caller gets the defer of the removal.
    Ptr<CZylContactGroup> const renamed = factory->_create(a_caption, zylAccount, QString());
    renamed->copyAllProperties(self);
    renamed->copyAllFlags(self);
    factory->_attache(renamed);
    return remove();
}

Ptr<defer::defer_base> CZylContactGroup::remove()
{
    LOG_INFO << L"Удаление группы " << id().toStdWString();
    if (!isUserGroup()) {
        Ptr<defer::defer_base> const refused = _new_ptr(new defer::defer_base);
        refused->error(notification::CError(deleteNonUserGroupError, caption()));
        return refused;
    }
    LOG_TRACE << L"Удалим всем зыл контакты из этой группы";
    Ptr<CZylContactGroup> const self = _this_ptr(this);
    // The caller holds this defer through the whole chain. Both callbacks below carry it, so
    // whichever one runs either settles it or passes it to the next step.
    Ptr<defer::defer_base> const result = _new_ptr(new defer::defer_base);
    Ptr<defer::wait_list<void>> const members = defer::create_wait_list();
    for (Ptr<CZylContact> const& zylContact : allZylContacts()) {
        Ptr<defer::defer_base> const left = zylContact->removeFromGroup(self);
        postFailureOf(left);
        members->addDefer(left);
    }
    members->wait_all_done();
    members->addCallback(defer::callback::method(&CZylContactGroup::removeAllZylContactSuccess, self, result));
    members->addErrback(defer::callback::method(&CZylContactGroup::removeAllZylContactFailed, self, result));
    return result;
}

void CZylContactGroup::removeAllZylContactSuccess(Ptr<defer::defer_base> const& a_result)
{
    LOG_INFO << L"Можно продолжить удаленик, потому что все контакты уже удалены";
    // The contacts' defers having succeeded is not taken as proof: the group must really be empty
    // before the accounts are asked to drop it.
    if (!allZylContacts().isEmpty()) {
        a_result->error();
        return;
    }
    LOG_TRACE << L"Удалим из всех аккаунтов группу";
    Ptr<CZylContactGroup> const self = _this_ptr(this);
    Ptr<defer::wait_list<void>> const accounts = defer::create_wait_list();
    // Every account, not only those that list it: one that is adding it
    // removes it once the add has ended.
    Ptr<CZylAccount> const zylAccount = _zylAccount();
    // With the Zyl account gone, only the accounts that the group itself has records for can still
    // be asked.
    for (Ptr<CAccount> const& account : zylAccount ? zylAccount->allAccounts() : allAccounts()) {
        Ptr<defer::defer_base> const removed = account->removeGroup(self);
        postFailureOf(removed);
        accounts->addDefer(removed);
    }
    accounts->wait_all_done();
    accounts->addCallback(defer::callback::method(&CZylContactGroup::removeFromAllAccountSuccess, self, a_result));
    // Each refused account was told already: the user reads why once.
    accounts->addErrback(defer::callback::_callback<void>([a_result] { a_result->error(); }));
}

void CZylContactGroup::removeAllZylContactFailed(Ptr<defer::defer_base> const& a_result)
{
    LOG_INFO << L"Не удалось завершить удалнение, потому что все контакты не были удалены";
    // Each refused member was told already: the user reads why once.
    a_result->error();
}

void CZylContactGroup::removeFromAllAccountSuccess(Ptr<defer::defer_base> const& a_result)
{
    LOG_INFO << L"Удаление из всех аккаунтов успешно. Удалим группу полностью";
    // An account that still has a record here counts as a failure, even though its defer
    // succeeded; the user then gets the text with the group's caption.
    if (!allAccounts().isEmpty()) {
        removeFromAllAccountFailed(a_result);
        return;
    }
    // The removal has succeeded whether or not the Zyl account still lives; without it there is
    // just no list to detach from and nobody to signal.
    a_result->done();
    Ptr<CZylAccount> const zylAccount = _zylAccount();
    if (!zylAccount)
        return;
    Ptr<CZylContactGroup> const self = _this_ptr(this);
    // The group may have left the list by now, so it is detached only if still there.
    if (zylAccount->allZylGroups().contains(self))
        zylAccount->detachGroup(self);
    emit zylAccount->contactListChangedByUser(true);
}

void CZylContactGroup::removeFromAllAccountFailed(Ptr<defer::defer_base> const& a_result)
{
    LOG_INFO << L"Удалить группу из все аккуантов не полуичлось";
    a_result->error(notification::CError(removeGroupFromAllAccountError, caption()));
}

Ptr<IIterator<IZylContact>> CZylContactGroup::zylContactsIterator()
{
    return makeIterator<IZylContact>(zylContactsSnapshot());
}

Ptr<IConstIterator<IZylContact>> CZylContactGroup::zylContactsIterator() const
{
    return makeConstIterator<IZylContact>(zylContactsSnapshot());
}

Ptr<IZylAccount> CZylContactGroup::zylAccount()
{
    return _zylAccount();
}

Ptr<IZylAccount> CZylContactGroup::zylAccount() const
{
    return _zylAccount();
}

int CZylContactGroup::zylContactsCount() const
{
    return allZylContacts().size();
}

int CZylContactGroup::onlineZylContactsCount() const
{
    int online = 0;
    for (Ptr<IConstIterator<IZylContact>> it = zylContactsIterator(); it->isValid(); it->next()) {
        // Relies on the order of the status values: only those above Offline count. With one
        // contact at Offline and two above it the result is 2.
        if (it->value()->status().value() > ContactStatus::Offline)
            ++online;
    }
    return online;
}

bool CZylContactGroup::isTemporary()
{
    return false;
}

bool CZylContactGroup::isIncoming()
{
    Ptr<CZylAccount> const zylAccount = _zylAccount();
    // Identity decides, not the caption; without a Zyl account the answer is false.
    return zylAccount && zylAccount->_incomingGroup().get() == this;
}

bool CZylContactGroup::isDefault()
{
    Ptr<CZylAccount> const zylAccount = _zylAccount();
    // The cast brings this to the interface type, so that both sides of the comparison are
    // pointers to the same base.
    return zylAccount && zylAccount->defaultGroup().get() == static_cast<IZylContactGroup const*>(this);
}

bool CZylContactGroup::isIgnored()
{
    return false;
}

// setCaption() and remove() use this to protect the incoming and the null group. Without a Zyl
// account there is nothing to compare with and the group counts as a user's own.
bool CZylContactGroup::isUserGroup() const
{
    Ptr<CZylAccount> const zylAccount = _zylAccount();
    return !zylAccount || (zylAccount->_incomingGroup().get() != this && zylAccount->_nullGroup().get() != this);
}

QList<QPair<Ptr<IAccount>, QVariant>> CZylContactGroup::serverGroupIds() const
{
    QList<QPair<Ptr<IAccount>, QVariant>> ids;
    QMap<Ptr<CAccount>, QSet<CGroupId>> const all = allProtocolGroupIds();
    // Flattens the sets into pairs, repeating the account for each id: one account with ids 3 and
    // 5 gives two pairs. Former ids are included along with the current ones.
    for (auto it = all.cbegin(); it != all.cend(); ++it) {
        for (CGroupId const& id : it.value())
            ids.append(qMakePair(Ptr<IAccount>(it.key()), id.value()));
    }
    return ids;
}

void CZylContactGroup::addFormerServerGroupId(Ptr<IAccount> const& a_account, QVariant const& a_id)
{
    // An account of another implementation than CAccount is ignored without an error.
    if (Ptr<CAccount> const account = dyn_cast<CAccount>(a_account))
        addFormerProtocolGroupId(account, a_id);
}

} // namespace NKernel
