/*
 * Applies what the connection reports about the server's contact list to the account's groups and
 * contacts. Each report runs inside guardCallback, checks what it names, changes the group and
 * contact objects, then completes or fails the operation of its cookie. Protocol group ids lead to
 * user groups through attachGroup and group, and contacts hold ids from which their user groups
 * follow, so the map and the contacts' ids must change in step. Reports that change membership or
 * groups first finish a pending rename, whose contacts are otherwise synced a slice a turn. Until
 * the list is loaded, contacts with groups only have new ids held, and groups the list left behind
 * are removed afterwards.
 */
#include "account/connectionreader.h"

#include "account.h"
#include "account/readerguard.h"
#include "accountmanager.h"
#include "contact.h"
#include "factory/contactfactory.h"
#include "factory/zylcontacfactory.h"
#include "factory/zylcontactgroupfactory.h"
#include "kernellog.h"
#include "zylaccount.h"
#include "zylcontact.h"
#include "zylcontactgroup.h"
#include <weftline/logger/log.h>

#include <QBrush>
#include <QDebug>
#include <QMetaObject>

#include <limits>
#include <utility>

namespace NKernel {

namespace {

QString const kContactListCaptionKey = QStringLiteral("caption");

// What of a record the trace shows: plain values as they are, containers
// and anything else by a word.
QVariant contactListPrintable(QVariant const& a_value)
{
    // Types not named here take the default branch, QByteArray among them, so binary data in a
    // record reaches the trace as a short placeholder and not as its bytes.
    switch (a_value.userType()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::QChar:
    case QMetaType::QString:
    case QMetaType::QStringList:
    case QMetaType::QDate:
    case QMetaType::QTime:
    case QMetaType::QDateTime:
    case QMetaType::QUrl:
    case QMetaType::QLocale:
    case QMetaType::QRect:
    case QMetaType::QRectF:
    case QMetaType::QSize:
    case QMetaType::QSizeF:
    case QMetaType::QLine:
    case QMetaType::QLineF:
    case QMetaType::QPoint:
    case QMetaType::QPointF:
    case QMetaType::QRegExp:
    case QMetaType::QFont:
    case QMetaType::QBrush:
    case QMetaType::QColor:
    case QMetaType::QPolygon:
    case QMetaType::QKeySequence:
    case QMetaType::QPen:
    case QMetaType::QTextLength:
    case QMetaType::QTextFormat:
    case QMetaType::QMatrix:
    case QMetaType::QTransform:
        return a_value;
    case QMetaType::QVariantMap:
        return QStringLiteral("map");
    case QMetaType::QVariantList:
        return QStringLiteral("list");
    default:
        return QStringLiteral("_NP_");
    }
}

// Builds a printable copy first, so the record itself is left as it came. The keys follow QHash's
// order, which is unspecified: two traces of equal records may list them differently.
std::wstring contactListRecordText(QHash<QString, QVariant> const& a_record)
{
    QHash<QString, QVariant> printable;
    for (auto it = a_record.cbegin(); it != a_record.cend(); ++it)
        printable.insert(it.key(), contactListPrintable(it.value()));
    QString text;
    // The temporary QDebug is destroyed at the end of this statement, which flushes its stream:
    // text is complete before the next line reads it.
    QDebug(&text) << printable;
    return text.toStdWString();
}

// A missing key and an empty caption both come back as an empty string. A new group is refused for
// it, while an update takes it to mean that the name has not changed.
QString contactListCaption(QHash<QString, QVariant> const& a_record)
{
    return a_record.value(kContactListCaptionKey).toString();
}

} // namespace

// Takes a group of the server's list into the account. An id already mapped becomes an update, and
// a new id needs a caption, since the user group is looked up or made by it.
void CConnectionReader::onGroupAdded(QVariant const& a_gid, QHash<QString, QVariant> const& a_props, quint64 a_cookie)
{
    guardCallback(L"onGroupAdded", [&] {
        finishRegroup();
        LOG_INFO << L"[notify] " << L"добавить группу в КЛ. id " << a_gid << L", cookie " << a_cookie;
        LOG_TRACE << L"Протокольная информация о группе: " << contactListRecordText(a_props);
        if (group(a_gid)) {
            LOG_ERROR << L"Группа с id " << a_gid << L" уже добавлена ранее. Обновим информацию";
            // Cookie 0 goes to the nested update because the real cookie is completed at the end
            // of this handler, once for either branch.
            onGroupUpdated(a_gid, a_props, 0);
        } else {
            QString const caption = contactListCaption(a_props);
            if (caption.isEmpty()) {
                LOG_ERROR << L"Попытка добавить новую группу с неизвестным заголовком.";
                onConnectionError(a_cookie);
                // Leaves only the lambda, past the success call at its end, so a failed cookie is
                // not completed as well.
                return;
            }
            LOG_TRACE << L"Создадим группу с заголовком " << caption.toStdWString();
            // The id under a new caption is the group renamed elsewhere:
            // the new one keeps its state, as a rename here does.
            Ptr<CZylContactGroup> const renamed = formerGroup(a_gid);
            Ptr<CZylContactGroup> const created = createGroup(caption, renamed);
            LOG_TRACE << L"Добавим в созданную группу протокольную информацию";
            created->addProtocolInfo(_account(), a_gid, a_props);
            // The id is mapped only now that the group carries its protocol info. Contacts
            // reported under this id from here on find the group and are not treated as orphans.
            attachGroup(created, a_gid);
        }
        onActionSuccess(a_cookie);
    });
}

// Updates the group in place while its caption stays the same or is not given. A different caption
// moves the id to another user group, because a user group may hold other accounts' ids too and is
// not simply renamed.
void CConnectionReader::onGroupUpdated(QVariant const& a_gid, QHash<QString, QVariant> const& a_props, quint64 a_cookie)
{
    guardCallback(L"onGroupUpdated", [&] {
        finishRegroup();
        LOG_INFO << L"[notify] " << L"обновить группу из КЛ. id " << a_gid << L", cookie " << a_cookie;
        LOG_TRACE << L"Протокольная информация о группе: " << contactListRecordText(a_props);
        Ptr<CZylContactGroup> const old = group(a_gid);
        if (!old) {
            LOG_ERROR << L"Попытка обновить информацию о несуществующей группе с id " << a_gid;
            onConnectionError(a_cookie);
            return;
        }
        QString const caption = contactListCaption(a_props);
        if (caption.isEmpty() || caption == old->caption())
            old->updateProtocolInfo(_account(), a_gid, a_props);
        else
            moveRenamedGroup(old, a_gid, caption, a_props);
        // After a rename this completes the cookie once the first slice is done, though contacts
        // beyond it may still wait for later turns.
        onActionSuccess(a_cookie);
    });
}

void CConnectionReader::moveRenamedGroup(Ptr<CZylContactGroup> const& a_old, QVariant const& a_gid,
    QString const& a_caption, QHash<QString, QVariant> const& a_props)
{
    LOG_DEBUG << L"Протокол сообщил о переименовании группы с id " << a_gid << L" из "
              << a_old->caption().toStdWString() << L" в " << a_caption.toStdWString();
    // No source group is passed here, as the copying below is unconditional: a group that already
    // had the new caption also takes the old one's properties and flags. In onGroupAdded only a
    // group made anew takes them.
    Ptr<CZylContactGroup> const target = createGroup(a_caption);
    target->copyAllProperties(a_old);
    target->copyAllFlags(a_old);
    target->addProtocolInfo(_account(), a_gid, a_props);
    a_old->removeProtocolInfo(_account(), a_gid);
    // The id passes from the old group to the target before any contact is synced, since
    // syncGroupIds is what brings a contact's user groups in line with the changed mapping.
    detachGroup(a_gid);
    attachGroup(target, a_gid);
    // During loading the contacts are placed once the whole list is in, so no slices are started
    // here. Only the old group is checked, and it stays while a contact is still in it.
    if (!isContactListLoaded()) {
        checkGroup(a_old);
        return;
    }
    // A group of 100,000 contacts took seconds of one turn, with the list's
    // answer to each of them after it: a slice a turn.
    m_regroup.reset(new Regroup { _allContactsList(), 0, a_old });
    regroupSlice(kRegroupSlice);
}

// Syncs the next contacts of the pending rename and either checks the old group, when none is
// left, or puts the rest back and queues one more turn. The budget must not be negative, as it is
// converted to size_t.
void CConnectionReader::regroupSlice(int a_budget)
{
    // Held here while its contacts change: a handler of their signals that
    // asks for the rest finds none, and a contact that throws drops the
    // rest, as the walk over them all did.
    std::unique_ptr<Regroup> regroup = std::move(m_regroup);
    if (!regroup)
        return;
    // Comparing what is left with the budget keeps the sum from running past the end. With 2,500
    // contacts and a budget of 1,000 the ends are 1,000, 2,000 and 2,500: at the last slice 500 is
    // not more than 1,000, so the size is taken.
    size_t const end = regroup->contacts.size() - regroup->next > size_t(a_budget) ? regroup->next + size_t(a_budget)
                                                                                   : regroup->contacts.size();
    // A contact's groups are final once synced: no walk over the whole list
    // is left for the old group's check.
    for (; regroup->next < end; ++regroup->next) {
        Ptr<CContact> const& contact = regroup->contacts[regroup->next];
        contact->syncGroupIds();
        // Kept in the Regroup from slice to slice, so one contact found in the old group during
        // the first slice still protects that group after the last.
        regroup->oldInUse = regroup->oldInUse || contact->allGroups().contains(regroup->old);
    }
    if (regroup->next == regroup->contacts.size()) {
        if (!regroup->oldInUse && isRemovableGroup(regroup->old))
            removeUnusedGroup(regroup->old);
        return;
    }
    // The timed save and the sync wait for the whole rename, also behind a
    // slice that moved nobody; each contact moved tells its own change.
    if (Ptr<CZylAccount> const zylAccount = _zylAccount())
        zylAccount->announceListChange({ IZylAccount::ListChange::NoItem }, false);
    // Put back before the next turn is asked for, so that a list report arriving in between finds
    // the rest through finishRegroup and completes it first.
    m_regroup = std::move(regroup);
    // A call may still be queued from a rename that finishRegroup completed early. That call then
    // serves the newer rename, or finds nothing and returns, and there are never two in the queue.
    if (m_regroupQueued)
        return;
    m_regroupQueued = true;
    // A queued call runs in a later turn of the event loop, which lets other events in between
    // slices. With this as its context, Qt drops the call if the object is destroyed first.
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_regroupQueued = false;
            guardCallback(L"regroupSlice", [this] { regroupSlice(kRegroupSlice); });
        },
        Qt::QueuedConnection);
}

void CConnectionReader::finishRegroup()
{
    // The largest int as budget covers the whole remainder in one call, so nothing is put back and
    // no further turn is queued. Without a pending rename the call does nothing.
    regroupSlice(std::numeric_limits<int>::max());
}

// Takes the id away from the user group, from the contacts and from the map, in that order, then
// removes the user group if nothing needs it any more.
void CConnectionReader::onGroupRemoved(QVariant const& a_gid, quint64 a_cookie)
{
    guardCallback(L"onGroupRemoved", [&] {
        finishRegroup();
        LOG_INFO << L"[notify] " << L"удлаить группу из КЛ: id " << a_gid << L", cookie " << a_cookie;
        Ptr<CZylContactGroup> const removed = group(a_gid);
        if (!removed) {
            LOG_ERROR << L"Попытка удалить несуществующую группу";
            // A group already gone is what the removal wanted, so the cookie succeeds. An update
            // of an unknown group fails instead.
            onActionSuccess(a_cookie);
            return;
        }
        removed->removeProtocolInfo(_account(), a_gid);
        // The contacts listed under the id leave it with the group: an id
        // without a group could not be mapped to user groups any more.
        CGroupId const removedId(a_gid);
        // The walk goes over a set returned by value, so a contact that loses its last group may
        // be detached inside it.
        forAllContacts([&](Ptr<CContact> const& a_contact) {
            if (a_contact->groupIds().contains(removedId))
                removeContactGroup(a_contact, a_gid);
        });
        // Unmapped only after the contacts have let go of the id, because asking a contact for its
        // groups needs every id it holds to be mapped.
        detachGroup(a_gid);
        checkGroup(removed);
        onActionSuccess(a_cookie);
    });
}

// Takes one list item, a contact under one group id. The same uin may come several times with
// different ids, and each further item adds its group to the contact that the first one made.
void CConnectionReader::onContactAdded(
    QString const& a_uin, QVariant const& a_gid, QHash<QString, QVariant> const& a_props, quint64 a_cookie)
{
    guardCallback(L"onContactAdded", [&] {
        finishRegroup();
        LOG_INFO << L"[notify] " << L"добавить контакт в группу: uin " << a_uin.toStdWString() << L", group id "
                 << a_gid << L". cookie " << a_cookie;
        LOG_TRACE << L"Протокольная информация о контакте: " << contactListRecordText(a_props);
        if (a_uin.isEmpty()) {
            LOG_ERROR << L"Попытка добавить контакт с пустым uin";
            onConnectionError(a_cookie);
            return;
        }
        if (a_uin == _account()->uin())
            _account()->CTalker::updateProtocolInfo(a_props);
        // Looked up in the cache and not among the attached contacts: a contact loaded from the
        // file may be cached before this list attaches it. Its groups must be noted before this
        // item changes them.
        if (!isContactListLoaded())
            noteGroupsBeforeList(_cache().contact(CContactId(Uin(a_uin).text())));
        Ptr<CContact> const listed = contact(a_uin);
        bool const orphan = !group(a_gid);
        QVariant const gid = orphan ? QVariant() : a_gid;
        if (orphan) {
            // Real servers keep contacts under groups gone from their list.
            LOG_WARN << L"Контакт " << a_uin.toStdWString() << L" указан в группе с id " << a_gid
                     << L", которой нет в КЛ сервера. Оставим его среди контактов без группы";
        }
        if (listed) {
            LOG_DEBUG << L"Такой контакт уже добавлен. Информация будет обновлена";
            if (orphan)
                listed->setOrphanGroupId(CGroupId(a_gid));
            setContactProtocolInfo(listed, a_props);
            LOG_TRACE << L"Добавим группу в контакт";
            // An orphan item must not pull a contact out of a real group. A contact with ids {5}
            // reported under an unmapped 9 keeps {5} and only remembers 9 as its orphan id; one
            // without ids goes under the null id.
            if (!orphan || listed->groupIds().isEmpty())
                addContactGroup(listed, gid);
        } else {
            LOG_TRACE << L"Создаем контакт с uin: " << a_uin.toStdWString() << L"  в группе " << gid;
            Ptr<CContact> const created = createContact(Uin(a_uin), gid);
            if (orphan)
                created->setOrphanGroupId(CGroupId(a_gid));
            LOG_TRACE << L"Установим протокольную информаци о контакте";
            setContactProtocolInfo(created, a_props);
        }
        onActionSuccess(a_cookie);
    });
}

void CConnectionReader::onContactUpdated(
    QString const& a_uin, QHash<QString, QVariant> const& a_props, quint64 a_cookie)
{
    guardCallback(L"onContactUpdated", [&] {
        LOG_INFO << L"[notify] " << L"обновить инфорамцию о контакте: uin " << a_uin.toStdWString() << L", cookie "
                 << a_cookie;
        LOG_TRACE << L"Протокольная информация о контакте: " << contactListRecordText(a_props);
        if (a_uin.isEmpty()) {
            LOG_ERROR << L"Попытка обновить контакт с пустым uin";
            onConnectionError(a_cookie);
            return;
        }
        bool const own = a_uin == _account()->uin();
        if (own)
            _account()->CTalker::updateProtocolInfo(a_props);
        // The contact is found or made without being attached, so details may also arrive for a
        // uin outside the list.
        if (Ptr<CContact> const updated = createContact(Uin(a_uin)))
            setContactProtocolInfo(updated, a_props);
        if (own) {
            QHash<QString, QVariant> withoutCaption = a_props;
            withoutCaption.remove(kContactListCaptionKey);
            _account()->CTalker::updateProtocolInfo(withoutCaption);
        }
        onActionSuccess(a_cookie);
    });
}

// Moves one list item between groups. The target must be mapped, but the source may be an id
// without a group if the contact is remembered as that id's orphan.
void CConnectionReader::onContactMoved(
    QString const& a_uin, QVariant const& a_fromGid, QVariant const& a_toGid, quint64 a_cookie)
{
    guardCallback(L"onContactMoved", [&] {
        finishRegroup();
        LOG_INFO << L"[notify] " << L"перемещестить контакт с uin " << a_uin.toStdWString() << L" из группы с id "
                 << a_fromGid << L" в группу с id " << a_toGid << L", cookie" << a_cookie;
        Ptr<CContact> const moved = contact(a_uin);
        bool const fromOrphan = moved && isOrphanItem(moved, a_fromGid);
        // The first failed check decides the message. The contact is tested first, and fromOrphan
        // is false without one, so the later tests never touch a null contact.
        wchar_t const* failure = nullptr;
        if (!moved)
            failure = L"Попытка переместить несуществующий контакт";
        else if (!fromOrphan && !group(a_fromGid))
            failure = L"Попытка переместить контакт из несуществующей группы";
        else if (!group(a_toGid))
            failure = L"Попытка переместить контакт в несуществующей группу";
        if (failure) {
            LOG_ERROR << failure;
            onConnectionError(a_cookie);
            return;
        }
        if (fromOrphan)
            moved->setOrphanGroupId(CGroupId());
        // An orphan stands under the null id on this side, whatever id the server names, so the
        // null id is the one to be replaced.
        replaceContactGroup(moved, fromOrphan ? QVariant() : a_fromGid, a_toGid);
        onActionSuccess(a_cookie);
    });
}

// Removes one list item, not the whole contact: it stays attached while it has another group. A
// missing contact counts as success, an unknown group id as an error unless it is the contact's
// orphan id.
void CConnectionReader::onContactRemoved(QString const& a_uin, QVariant const& a_gid, quint64 a_cookie)
{
    guardCallback(L"onContactRemoved", [&] {
        finishRegroup();
        LOG_INFO << L"[notify] " << L"контакт удалить из группы: uin " << a_uin.toStdWString() << L", group id "
                 << a_gid << L", cookie" << a_cookie;
        Ptr<CContact> const removed = contact(a_uin);
        if (!removed) {
            LOG_INFO << L"Попытка несуществующий контакт";
            onActionSuccess(a_cookie);
            return;
        }
        bool const orphanItem = isOrphanItem(removed, a_gid);
        if (!orphanItem && !group(a_gid)) {
            LOG_INFO << L"Попытка удалить контакт из несуществующей группы";
            onConnectionError(a_cookie);
            return;
        }
        if (orphanItem)
            removed->setOrphanGroupId(CGroupId());
        removeContactGroup(removed, orphanItem ? QVariant() : a_gid);
        onActionSuccess(a_cookie);
    });
}

void CConnectionReader::onContactStatusChanged(QString const& a_uin, ContactStatus a_status)
{
    guardCallback(L"onContactStatusChanged", [&] {
        LOG_INFO << L"[notify] " << L"изменился статус контакта " << a_uin.toStdWString() << L" на " << a_status;
        if (a_uin.isEmpty()) {
            LOG_ERROR << L"Статус контакта с пустым uin пропущен";
            return;
        }
        if (Ptr<CContact> const changed = createContact(Uin(a_uin)))
            changed->updateProtocolStatus(a_status);
    });
}

// The factory may return a group that is already in the Zyl account. Such a group keeps its own
// properties; one made anew takes the given ones before it is attached, so it does not first
// appear without them.
Ptr<CZylContactGroup> CConnectionReader::createGroup(
    QString const& a_caption, Ptr<CZylContactGroup> const& a_propertiesFrom)
{
    Ptr<CZylContactGroupFactory> const factory = _accountManager()->_groupFactory();
    Ptr<CZylContactGroup> const made = factory->_create(a_caption, _zylAccount(), QString());
    if (!made->isInZylAccount()) {
        if (a_propertiesFrom) {
            made->copyAllProperties(a_propertiesFrom);
            made->copyAllFlags(a_propertiesFrom);
        }
        factory->_attache(made);
    }
    return made;
}

// Finds the group behind an id whose caption changed between sessions. If the server held id 7 as
// "Work" and now lists 7 as "Office", this returns "Work", and a newly made "Office" takes over
// its properties and flags.
Ptr<CZylContactGroup> CConnectionReader::formerGroup(QVariant const& a_gid)
{
    Ptr<CAccount> const account = _account();
    Ptr<CZylAccount> const zylAccount = _zylAccount();
    if (!zylAccount)
        return nullptr;
    // The account's ids from before this session, read from the profile or
    // left by its last disconnection (which drops the index), change only by
    // this list's own reports: one index serves the whole list.
    if (!m_formerGroups) {
        m_formerGroups.emplace();
        zylAccount->forAllGroups([&](Ptr<CZylContactGroup> const& a_group) {
            for (CGroupId const& id : a_group->formerProtocolGroupIds(account)) {
                // The first group found for an id wins; a later one with the same former id does
                // not replace it.
                if (!m_formerGroups->contains(id))
                    m_formerGroups->insert(id, a_group);
            }
        });
    }
    CGroupId const id(a_gid);
    Ptr<CZylContactGroup> const found = m_formerGroups->value(id);
    // The index is not updated while the list comes in, so an entry is checked again: the group
    // may have been removed or may have forgotten the id since the index was made.
    if (!found || !found->isInZylAccount() || !found->formerProtocolGroupIds(account).contains(id))
        return nullptr;
    return found;
}

void CConnectionReader::checkGroup(Ptr<CZylContactGroup> const& a_group)
{
    // The group's own state is tested first, as it is cheap. The walk over all contacts is made
    // only for a user group that no account holds.
    if (!isRemovableGroup(a_group))
        return;
    bool inUse = false;
    forAllContacts([&](Ptr<CContact> const& a_contact) { inUse = inUse || a_contact->allGroups().contains(a_group); });
    if (!inUse)
        removeUnusedGroup(a_group);
}

void CConnectionReader::noteGroupsBeforeList(Ptr<CContact> const& a_contact)
{
    if (!a_contact)
        return;
    for (Ptr<CZylContactGroup> const& each : a_contact->allGroups())
        m_groupsBeforeList.insert(each);
}

void CConnectionReader::removeGroupsLeftByList()
{
    // Emptied before the early return below, as the index is, so that the next list starts without
    // leftovers of this one.
    QSet<Ptr<CZylContactGroup>> before = std::exchange(m_groupsBeforeList, {});
    m_formerGroups.reset();
    Ptr<CZylAccount> const zylAccount = _zylAccount();
    if (!zylAccount)
        return;
    // An id the server held at the last sign-off and left out of this list
    // is a group renamed (its id came under the new caption) or deleted
    // elsewhere, also when no contact was in it.
    Ptr<CAccount> const account = _account();
    // Only collects groups and forgets this account's former ids; removal waits for the loop
    // below, so no group is removed while the groups are being walked. A former id found there
    // must therefore belong to another account.
    zylAccount->forAllGroups([&](Ptr<CZylContactGroup> const& a_group) {
        if (a_group->formerProtocolGroupIds(account).isEmpty())
            return;
        a_group->forgetFormerProtocolGroupIds(account);
        before.insert(a_group);
    });
    for (Ptr<CZylContactGroup> const& each : before) {
        // Another account's server, offline now, may still hold it.
        if (!isRemovableGroup(each) || each->hasAnyFormerProtocolGroupId() || !each->isInZylAccount()
            || each == zylAccount->_invisibleGroup() || !each->zylContactsSnapshot().empty())
            continue;
        LOG_INFO << L"Группы " << each->caption().toStdWString()
                 << L" нет в КЛ сервера, и её контакты теперь в других группах: она переименована или удалена";
        removeUnusedGroup(each);
    }
}

// True only while the id is without a group: once a group is mapped to it, the id is treated as an
// ordinary one. The validity test keeps a contact without an orphan id from matching a null id.
bool CConnectionReader::isOrphanItem(Ptr<CContact> const& a_contact, QVariant const& a_gid) const
{
    CGroupId const orphanId = a_contact->orphanGroupId();
    return orphanId.isValid() && orphanId == CGroupId(a_gid) && !group(a_gid);
}

bool CConnectionReader::isRemovableGroup(Ptr<CZylContactGroup> const& a_group)
{
    return a_group->isUserGroup() && a_group->allAccounts().isEmpty();
}

void CConnectionReader::removeUnusedGroup(Ptr<CZylContactGroup> const& a_group)
{
    LOG_TRACE << L"Группа " << a_group->id().toStdWString() << L" не имеет контактов и протокольных групп. Удалим";
    // The removal is not waited for: one that cannot start does not undo the
    // report that made the group unused.
    guardCallback(L"checkGroup", [&a_group] { a_group->remove(); });
}

Ptr<CContact> CConnectionReader::createContact(Uin const& a_uin, QVariant const& a_gid)
{
    Ptr<CAccountManager> const manager = _accountManager();
    Ptr<CContact> const made = manager->_contactFactory()->_create(a_uin, _account());
    // The group comes before the attachment, so the contact is already in its place when it joins
    // the account's list.
    addContactGroup(made, a_gid);
    if (!made->_zylContact()) {
        LOG_TRACE << L"Контакт не имеет зыл контакта, значит надо создать ему зыл контакт";
        Ptr<CZylContactFactory> const zylContacts = manager->_zylContactFactory();
        Ptr<CZylContact> const merged = zylContacts->_create(_zylAccount(), QUuid());
        // The contact is put into its new Zyl contact before that one is attached, so an empty Zyl
        // contact does not enter the list.
        manager->_contactFactory()->_attache(made, merged);
        zylContacts->_attache(merged);
    }
    attachContact(made, a_uin.text());
    return made;
}

Ptr<CContact> CConnectionReader::createContact(Uin const& a_uin)
{
    LOG_DEBUG << L"Создать контакт и поместить его в группу входящие, если надо " << a_uin.text().toStdWString();
    return _accountManager()->_contactFactory()->_create(a_uin, _account());
}

void CConnectionReader::addContactGroup(Ptr<CContact> const& a_contact, QVariant const& a_gid)
{
    // While the server's list comes in, in slices a save may fall between,
    // a contact the profile had keeps its groups: the list's placing moves
    // them all once the whole list is in.
    if (!isContactListLoaded() && !a_contact->allGroups().isEmpty()) {
        a_contact->holdGroupId(CGroupId(a_gid));
        return;
    }
    // The new id is added before the null id goes, so the contact is not without a group in
    // between: {null} becomes {null, 5}, then {5}. Adding the null id itself stops at the test
    // below.
    a_contact->addGroupId(CGroupId(a_gid));
    if (a_gid.isNull() || !a_contact->groupIds().contains(CGroupId()))
        return;
    a_contact->removeGroupId(CGroupId());
    LOG_TRACE << L"remove contact " << a_contact->id().toStdWString() << L"from \"contact without group\"";
}

void CConnectionReader::removeContactGroup(Ptr<CContact> const& a_contact, QVariant const& a_gid)
{
    a_contact->removeGroupId(CGroupId(a_gid));
    // A contact without any user group no longer belongs to the account's list. Callers that still
    // need it must hold their own Ptr.
    if (a_contact->allGroups().isEmpty())
        detachContact(a_contact);
}

void CConnectionReader::replaceContactGroup(
    Ptr<CContact> const& a_contact, QVariant const& a_from, QVariant const& a_to)
{
    // With equal ids the add would change nothing and the remove would then take away the
    // contact's only entry for the group.
    if (CGroupId(a_from) == CGroupId(a_to))
        return;
    // Added first, so a contact in one group does not pass through a state without groups. Unlike
    // removeContactGroup, this never detaches the contact.
    a_contact->addGroupId(CGroupId(a_to));
    a_contact->removeGroupId(CGroupId(a_from));
}

void CConnectionReader::setContactProtocolInfo(Ptr<CContact> const& a_contact, QHash<QString, QVariant> const& a_props)
{
    a_contact->CTalker::updateProtocolInfo(a_props);
    // The nickname serves as caption only for a contact in the list that has none of its own, so a
    // caption already set is not overwritten by the server's nickname.
    if (a_contact->isAttachedToAccount() && a_contact->pureCaption().isEmpty() && !a_contact->nickName().isEmpty())
        a_contact->setCaption(a_contact->nickName());
}

void CConnectionReader::forAllContacts(std::function<void(Ptr<CContact> const&)> const& a_function) const
{
    // Walks a set made at the start: the function may attach or detach contacts, and those added
    // meanwhile are not visited.
    for (Ptr<CContact> const& each : _allContacts())
        a_function(each);
}

} // namespace NKernel
