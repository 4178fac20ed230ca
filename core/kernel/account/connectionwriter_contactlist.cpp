/*
 * Carries out edits of the account's contact list on the server: groups are added, renamed and
 * removed, contacts added, moved, changed and removed. An edit first looks at the local state,
 * which may already settle it without a request; otherwise it queues one operation under
 * otRoasterEdit, and the steps that fetch group ids and send requests run inside that operation.
 * Adds still under way are kept in m_groupsInAction and m_contactsInAction, so a repeated add
 * joins the first and a group's removal can wait for its add. Failures are turned into errors
 * about the group or contact concerned, except in _addGroup, which passes them on unchanged.
 */
#include "account/connectionwriter.h"

#include "account.h"
#include "account/writererrors.h"
#include "contact.h"
#include "kernellog.h"
#include "zylaccount.h"
#include "zylcontact.h"
#include "zylcontactgroup.h"
#include <weftline/defer/defer_callbacks.h>
#include <weftline/logger/log.h>
#include <weftline/sequence/chain.h>

#include <QCoreApplication>

#include <optional>

namespace NKernel {

// Gives the group's id on this account at once when it has one, otherwise adds the group to the
// server first, so callers may name a group the server does not know yet. It runs inside a queued
// edit and therefore uses doAddGroup directly: _addGroup would queue a second edit for the running
// one to wait on.
sequence::deferred_result<QVariant> CConnectionWriter::_getGroupId(Ptr<CZylContactGroup> const& a_group)
{
    LOG_TRACE << L"Получить протокольный идентификатор группы " << a_group->id().toStdWString();
    Ptr<CAccount> const account = _account();
    if (a_group->hasAnyProtocolInfo(account))
        return sequence::makeResult(a_group->anyProtocolGroupId(account));
    return sequence::new_started()
        .dtry_(doAddGroup(a_group))
        .catch_([a_group, account](
                    sequence::exception const& a_error) { return toGroupNotFoundError(a_error, a_group, account); });
}

// The request's result carries no id, so the id is read from the group itself after success. That
// relies on the server's group having been attached to a_group by the time the request succeeds.
sequence::deferred_result<QVariant> CConnectionWriter::_doAddGroup(Ptr<CZylContactGroup> const& a_group)
{
    Ptr<CConnectionWriter> const self = _this_ptr(this);
    Ptr<CAccount> const account = _account();
    QString const caption = a_group->caption();
    return sequence::new_started()
        .dtry_([self, caption] { return self->_sendAddGroup(caption); })
        .try_([a_group, account] { return protocolGroupIdOf(a_group, account); });
}

// The group must not be on the server for this account yet. While its add is under way, a second
// call gets the same result and sends nothing.
sequence::deferred_result<QVariant> CConnectionWriter::_addGroup(Ptr<CZylContactGroup> const& a_group)
{
    LOG_INFO << L"Добавить группу " << a_group->id().toStdWString();
    if (a_group->hasAnyProtocolInfo(_account()))
        ZYL_ASSERT_FAIL("!a_group->hasAnyProtocolInfo( _account() )");
    if (m_groupsInAction.contains(a_group))
        return m_groupsInAction.value(a_group);
    Ptr<CConnectionWriter> const self = _this_ptr(this);
    // Operations in the queue return no value, so the id travels in this variable: the operation
    // stores it when it runs, and the step after it turns it into the result.
    sequence::var<QVariant> const id;
    auto const addOnServer = doAddGroup(a_group);
    sequence::deferred_result<QVariant> const added
        = sequence::node<void, void>(addOperation([id, addOnServer] { return (id = addOnServer)(); }, otRoasterEdit))
              .try_([id] { return QVariant(id); })
              .finalize_([self, a_group] { self->finishAddGroup(a_group); });
    // What is stored is the end of the chain, after finishAddGroup. Whoever waits on it, as
    // _removeGroup does, goes on only when that clean-up has run, whether the add succeeded or
    // failed.
    m_groupsInAction.insert(a_group, added);
    return added;
}

Ptr<defer::defer_base> CConnectionWriter::_removeGroup(Ptr<CZylContactGroup> const& a_group)
{
    LOG_INFO << L"Удалить группу " << a_group->id().toStdWString();
    Ptr<CConnectionWriter> const self = _this_ptr(this);
    if (m_groupsInAction.contains(a_group)) {
        // Removed before the server has answered its add, the group would
        // come back with the answer: it goes once the add has ended.
        Ptr<defer::defer_base> const result = _new_ptr(new defer::defer_base);
        // Starts the removal again from the top, because the ids to remove are known only after
        // the add. If the add failed and left the group without protocol info, the new call
        // succeeds without a request. Either outcome is passed on to the result already handed to
        // the caller.
        auto const removeNow = [self, a_group, result] {
            Ptr<defer::defer_base> const removed = self->_removeGroup(a_group);
            removed->addCallback(defer::callback::_toDone_void(result));
            removed->addErrback(
                defer::callback::toError(result, &defer::callback::_const_builder_e<notification::CError>));
        };
        sequence::deferred_result<QVariant> const adding = m_groupsInAction.value(a_group);
        // Both outcomes of the add lead to the removal; with only one of them hooked, the caller's
        // result would stay open after the other.
        adding.add_callback([removeNow](QVariant const&) { removeNow(); });
        adding.add_exception_callback([removeNow](sequence::exception const&) { removeNow(); });
        return result;
    }
    Ptr<CAccount> const account = _account();
    if (!a_group->hasAnyProtocolInfo(account))
        return defer::create_success();
    // Every protocol group the user group stands for goes, or the group
    // would stay on the server.
    QList<QVariant> ids { a_group->anyProtocolGroupId(account) };
    for (CGroupId const& id : a_group->protocolGroupIds(account)) {
        // The first id may turn up again in the set and must not be removed twice. With a first id
        // of 5 and the set 5 and 9, the list becomes 5, 9.
        if (CGroupId(ids.first()) != id)
            ids.append(id.value());
    }
    return makeDefer(
        sequence::node<void, void>(addOperation(
                                       [self, ids] {
                                           // The requests go one after another within a single
                                           // operation. If one fails, the ids after it are not
                                           // sent and the failure becomes the result, while groups
                                           // removed before it stay removed.
                                           sequence::node<void, void> chain = sequence::new_started();
                                           for (QVariant const& id : ids)
                                               chain = chain.dtry_([self, id] { return self->_sendRemoveGroup(id); });
                                           return sequence::deferred_result<void>(chain);
                                       },
                                       otRoasterEdit))
            .catch_([a_group, account](
                        sequence::exception const& a_error) { toGroupNotRemovedError(a_error, a_group, account); }));
}

Ptr<defer::defer_base> CConnectionWriter::_renameGroup(Ptr<CZylContactGroup> const& a_group, QString const& a_caption)
{
    LOG_INFO << L"Переименовать группу " << a_group->id().toStdWString() << L" в " << a_caption.toStdWString();
    Ptr<CAccount> const account = _account();
    QVariant const id = a_group->anyProtocolGroupId(account);
    // The comparison uses the caption stored for this account's protocol group, not the user
    // group's own, since the two can differ. A missing entry reads as an empty string.
    QString const oldCaption = a_group->protocolInfo(account, id).value(QStringLiteral("caption")).toString();
    if (oldCaption == a_caption)
        return defer::create_success();
    Ptr<CConnectionWriter> const self = _this_ptr(this);
    return makeDefer(sequence::node<void, void>(
        addOperation([self, id, oldCaption, a_caption] { return self->_sendRenameGroup(id, oldCaption, a_caption); },
            otRoasterEdit))
                         .catch_([a_group, account](sequence::exception const& a_error) {
                             toGroupNotRenamedError(a_error, a_group, account);
                         }));
}

// Adds the contact under its own caption, or its nickname when that is empty. The add is tracked
// by contact and group together, so the same contact can be on its way into two groups at once,
// while a repeat for the same pair joins the first add.
Ptr<defer::defer_base> CConnectionWriter::_addContact(
    Ptr<CContact> const& a_contact, Ptr<CZylContactGroup> const& a_group)
{
    LOG_INFO << L"Добавить контакт " << a_contact->_uin().toStdWString() << L" в группу "
             << a_group->id().toStdWString();
    QPair<Ptr<CContact>, Ptr<CZylContactGroup>> const key(a_contact, a_group);
    if (m_contactsInAction.contains(key))
        return makeDefer(m_contactsInAction.value(key));
    QString const name = a_contact->pureCaption().isEmpty() ? a_contact->nickName() : a_contact->pureCaption();
    Ptr<CConnectionWriter> const self = _this_ptr(this);
    Ptr<CAccount> const account = _account();
    Uin const uin(a_contact->_uin());
    // A group on its way to the server, as the add window makes one for the
    // contact it adds: its own add tells a refusal, which ends this one too.
    std::optional<sequence::deferred_result<QVariant>> groupAdd;
    // Looked up now, not when the operation runs: the group's add was queued before this one, and
    // by then its entry may be gone along with the knowledge that it failed.
    if (m_groupsInAction.contains(a_group))
        groupAdd = m_groupsInAction.value(a_group);
    auto const addOnServer = [self, uin, a_group, name, groupAdd]() -> sequence::deferred_result<void> {
        // With no add under way, _doAddContact finds the id or adds the group itself. Otherwise it
        // starts only after the group's add has succeeded, when the id can be read from the group.
        if (!groupAdd)
            return self->_doAddContact(uin, a_group, name);
        return sequence::node<void, QVariant>(*groupAdd)
            .catch_([](sequence::exception const&) -> QVariant { throw new toldRefusalError; })
            .dtry_([self, uin, a_group, name](QVariant const&) { return self->_doAddContact(uin, a_group, name); });
    };
    // finishAddContact runs on success and on failure, and before the error is translated. The
    // stored result includes both steps, so a joined call receives the same translated error.
    sequence::deferred_result<void> const added
        = sequence::node<void, void>(addOperation(addOnServer, otRoasterEdit))
              .finalize_([self, a_contact, a_group] { self->finishAddContact(a_contact, a_group); })
              .catch_([a_contact, a_group, account](sequence::exception const& a_error) {
                  toContactNotAddedError(a_error, a_contact, a_group, account);
              });
    m_contactsInAction.insert(key, added);
    return makeDefer(added);
}

// The map's key is a pair, so a contact without a known group needs a walk through the entries;
// the group is ignored.
bool CConnectionWriter::isContactBeingAdded(Ptr<CContact> const& a_contact) const
{
    for (auto it = m_contactsInAction.cbegin(); it != m_contactsInAction.cend(); ++it) {
        if (it.key().first == a_contact)
            return true;
    }
    return false;
}

sequence::deferred_result<void> CConnectionWriter::_doAddContact(
    Uin const& a_uin, Ptr<CZylContactGroup> const& a_group, QString const& a_name)
{
    Ptr<CConnectionWriter> const self = _this_ptr(this);
    sequence::var<QVariant> const id;
    // The id is still empty while this chain is being built. The second step therefore holds the
    // variable, not its value, and reads it after the first step has filled it.
    return sequence::new_started().dtry_(id = getGroupId(a_group)).dtry_([self, a_uin, id, a_name] {
        return self->_sendAddContact(a_uin, id, a_name);
    });
}

Ptr<defer::defer_base> CConnectionWriter::_removeContact(
    Ptr<CContact> const& a_contact, Ptr<CZylContactGroup> const& a_group)
{
    if (!a_contact->allGroups().contains(a_group)) {
        LOG_DEBUG << L"Контакт " << a_contact->id().toStdWString() << L" на содержится в группе "
                  << a_group->id().toStdWString();
        return defer::create_success();
    }
    LOG_INFO << L"Удалить контакт " << a_contact->id().toStdWString() << L" из группы " << a_group->id().toStdWString();
    Ptr<CAccount> const account = _account();
    // Only ids shared by the user group and the contact are removed. With group ids 3 and 7 and
    // contact ids 7 and 9, just 7 goes, and the contact keeps its place in 9.
    QSet<CGroupId> ids = a_group->protocolGroupIds(account) & a_contact->groupIds();
    // The null group does not supply the id of a group missing from the server's list, so it is
    // added here; without it the server's item would remain.
    if (isOrphanInNullGroup(a_contact, a_group))
        ids.insert(a_contact->orphanGroupId());
    Ptr<CConnectionWriter> const self = _this_ptr(this);
    Uin const uin(a_contact->_uin());
    return makeDefer(sequence::node<void, void>(
        addOperation([self, uin, ids] { return self->_sendRemoveContact(uin, ids); }, otRoasterEdit))
                         .catch_([a_contact, a_group, account](sequence::exception const& a_error) {
                             toContactNotRemovedError(a_error, a_contact, a_group, account);
                         }));
}

// Picks the smallest edit that gives the wanted state. For a move from A to B, a contact in A and
// B is only removed from A, and a contact in C alone is only added to B and stays in C. A contact
// in B alone goes to _removeContact, which finds nothing to do and succeeds.
Ptr<defer::defer_base> CConnectionWriter::_moveContact(
    Ptr<CContact> const& a_contact, Ptr<CZylContactGroup> const& a_from, Ptr<CZylContactGroup> const& a_to)
{
    CSmallSet<Ptr<CZylContactGroup>> const groups = a_contact->allGroups();
    if (groups.contains(a_to)) {
        LOG_DEBUG << L"Контакт " << a_contact->id().toStdWString() << L" уже содержится в гурппе "
                  << a_to->id().toStdWString();
        return _removeContact(a_contact, a_from);
    }
    if (!groups.contains(a_from)) {
        LOG_DEBUG << L"Контакт " << a_contact->id().toStdWString() << L" уже не содержится в гурппе "
                  << a_from->id().toStdWString();
        return _addContact(a_contact, a_to);
    }
    Ptr<CConnectionWriter> const self = _this_ptr(this);
    Ptr<CAccount> const account = _account();
    return makeDefer(sequence::node<void, void>(
        addOperation(
            [self, a_contact, a_from, a_to] { return self->_doMoveContact(a_contact, a_from, a_to); }, otRoasterEdit))
                         .catch_([a_contact, account](sequence::exception const& a_error) {
                             toContactNotMovedError(a_error, a_contact, account);
                         }));
}

sequence::deferred_result<void> CConnectionWriter::_doMoveContact(
    Ptr<CContact> const& a_contact, Ptr<CZylContactGroup> const& a_from, Ptr<CZylContactGroup> const& a_to)
{
    Uin const uin(a_contact->_uin());
    Ptr<CZylAccount> const zylAccount = _zylAccount();
    Ptr<CConnectionWriter> const self = _this_ptr(this);
    // Taken before any request goes out, because the move takes the contact out of its Zyl
    // contact; afterwards it could no longer be found for _restoreZylContact.
    Ptr<CZylContact> const previous = a_contact->_zylContact();
    // This test has to come before the plain null group test below, which such a contact would
    // pass too. It would then be added to the target while its item stayed in the old group.
    if (isOrphanInNullGroup(a_contact, a_from)) {
        // The server's item moves out of the group its list lacks.
        QVariant const fromId = a_contact->orphanGroupId().value();
        sequence::var<QVariant> const toId;
        return sequence::new_started()
            .dtry_(toId = getGroupId(a_to))
            .dtry_([self, uin, fromId, toId] { return self->_sendMoveContact(uin, fromId, toId); })
            .try_([self, a_contact, previous] { self->_restoreZylContact(a_contact, previous); });
    }
    // A contact in the null group with no orphan id has no server group to move from, so the move
    // becomes an add to the target.
    if (zylAccount && a_from == zylAccount->_nullGroup()) {
        QString const name = a_contact->pureCaption().isEmpty() ? a_contact->nickName() : a_contact->pureCaption();
        return _doAddContact(uin, a_to, name);
    }
    sequence::var<QVariant> const fromId;
    sequence::var<QVariant> const toId;
    // Both ids must be there before the move is sent. A group the server lacks is added on the
    // way, and a failure in either step ends the chain with nothing moved.
    return sequence::new_started()
        .dtry_(fromId = getGroupId(a_from))
        .dtry_(toId = getGroupId(a_to))
        .dtry_([self, uin, fromId, toId] { return self->_sendMoveContact(uin, fromId, toId); })
        .try_([self, a_contact, previous] { self->_restoreZylContact(a_contact, previous); });
}

bool CConnectionWriter::isOrphanInNullGroup(Ptr<CContact> const& a_contact, Ptr<CZylContactGroup> const& a_group) const
{
    // Without a Zyl account there is no null group to compare with, and the answer is false.
    Ptr<CZylAccount> const zylAccount = _zylAccount();
    return zylAccount && a_group == zylAccount->_nullGroup() && a_contact->orphanGroupId().isValid();
}

Ptr<defer::defer_base> CConnectionWriter::_modifyContact(
    Ptr<CContact> const& a_contact, QHash<QString, QVariant> const& a_properties)
{
    LOG_INFO << L"Modify contact " << a_contact->id().toStdWString();
    // The server can change only a contact that is in the list, so one outside it is refused
    // before anything is queued.
    if (!a_contact->isAttachedToAccount()) {
        return defer::create_error(notification::CError(errorFromNotification,
            QCoreApplication::translate(nullptr, "Модификация контакта не в контакт листе невозможна")));
    }
    Ptr<CConnectionWriter> const self = _this_ptr(this);
    Ptr<CAccount> const account = _account();
    Uin const uin(a_contact->_uin());
    return makeDefer(sequence::node<void, void>(
        addOperation([self, uin, a_properties] { return self->_sendModifyContact(uin, a_properties); }, otRoasterEdit))
                         .catch_([a_contact, account](sequence::exception const& a_error) {
                             toContactNotModifiedError(a_error, a_contact, account);
                         }));
}

} // namespace NKernel
