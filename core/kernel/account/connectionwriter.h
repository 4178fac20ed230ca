#pragma once

#include "account/connectionreader.h"
#include "account/operationqueue.h"
#include "account/operationtype.h"
#include "talker.h"
#include <weftline/defer/defer_base.h>
#include <weftline/notification/notification_error.h>
#include <weftline/sequence/deferred_result.h>
#include <zyl/protocol/iconnection.h>
#include <zyl/protocol/protocolrecords.h>
#include <zyl/zylutils/ptrowner.h>

#include <QHash>
#include <QPair>
#include <QSet>
#include <QStringList>

#include <functional>

class IMessage;
class IProtocol;

namespace NKernel {

class CActionManager;
class CContact;
class CZylContact;
class CZylContactGroup;

// The sending half of a protocol account: its plug-in connection, the
// queues of its operations, one request primitive per connection request,
// and its planned status.
class CConnectionWriter : public CConnectionReader, public CTalker
{
public:
    using Operation = COperationQueue::Operation;

    CConnectionWriter(Ptr<CZylCore> const& a_core, Ptr<CZylAccount> const& a_zylAccount, AccountUin const& a_uin,
        Protocol const& a_protocol, Network const& a_network);
    // Destroys the connection, once; the owner's check that nothing handed
    // it a new one cannot be reported from here.
    ~CConnectionWriter() noexcept override;

    // Once: the default settings and, for a real account with a protocol,
    // the connection.
    void init(IProtocol* a_protocol);

    int state() const override;
    void onLoading() override;
    void onConnected() override;
    QString _uin() const override;
    AccountUin _auin() const;
    QString password() const override;
    // The connection's status; unknown without a connection.
    ContactStatus status() const override;

    // An account without a uin.
    bool isTemplate() const;
    // The connection is ready.
    bool isConnected() const;
    // Ready and its contact list loaded.
    bool isConnectionReady() const;
    // Both throw a shown readiness error.
    void checkAccountConnected() const;
    void checkContactListLoaded() const;
    // Why the account cannot act, for the older callers.
    notification::CError accountNotReadyError() const;
    notification::CError groupInActionError(Ptr<CZylContactGroup> const& a_group) const;
    notification::CError contactInActionError(Ptr<CContact> const& a_contact) const;

    void setPassword(QString const& a_password);
    // Null, with an ERROR line, once the account has outlived its Zyl
    // account.
    CActionManager* _actionManager() const;
    // The same, or the not-ready notification thrown.
    CActionManager& actionManager() const;
    Uin normalizeUin(QString const& a_uin) const;

    // Throws the not-ready notification when the kind has no queue yet.
    COperationQueue const& queue(EOperationType a_type) const;
    // A fresh queue of the kind, whose first operation waits for the start;
    // the operations of the kind's former queue go on in it.
    void openQueue(EOperationType a_type, sequence::deferred_result<void> const& a_start);
    // Queues the operation on its kind; never throws.
    sequence::deferred_result<void> addOperation(Operation const& a_operation, EOperationType a_type);
    // Fresh queues for every kind but the avatar requests.
    void prepareQueries();

    sequence::deferred_result<void> _sendSetAvatar(QByteArray const& a_image);
    sequence::deferred_result<void> _sendRequestAvatar(QString const& a_uin);
    sequence::deferred_result<void> _sendRequestInfo(Uin const& a_uin);
    sequence::deferred_result<void> _sendModifyContact(Uin const& a_uin, QHash<QString, QVariant> const& a_values);
    sequence::deferred_result<void> _sendAddGroup(QString const& a_name);
    sequence::deferred_result<void> _sendMoveContact(Uin const& a_uin, QVariant const& a_from, QVariant const& a_to);
    sequence::deferred_result<void> _sendRemoveContactFromGroup(Uin const& a_uin, QVariant const& a_group);
    sequence::deferred_result<void> _sendAddContact(Uin const& a_uin, QVariant const& a_group, QString const& a_name);
    sequence::deferred_result<void> _sendRemoveGroup(QVariant const& a_group);
    sequence::deferred_result<void> _sendRenameGroup(
        QVariant const& a_group, QString const& a_oldName, QString const& a_newName);
    // Carries no cookie: succeeds once handed over.
    sequence::deferred_result<void> _sendRequestAuthorize(QString const& a_uin, QString const& a_message);
    // One group after another; the first failure ends it.
    sequence::deferred_result<void> _sendRemoveContact(Uin const& a_uin, QSet<CGroupId> const& a_groups);

    // False, sending nothing, unless connected.
    bool requestSendFiles(Uin const& a_uin, QStringList const& a_files);
    // Nothing unless ready.
    void requestContactList();

    void finishAddGroup(Ptr<CZylContactGroup> const& a_group);
    void finishAddContact(Ptr<CContact> const& a_contact, Ptr<CZylContactGroup> const& a_group);
    // Puts a moved contact back into the Zyl contact the move took it out of.
    void _restoreZylContact(Ptr<CContact> const& a_contact, Ptr<CZylContact> const& a_zylContact);

    // Starts, joins or plans a status change.
    Ptr<defer::defer_base> _setStatus(ContactStatus a_status);
    // Sends the Zyl account's extended status unless the account shows it.
    Ptr<defer::defer_base> changeXStatus();

    sequence::deferred_result<void> _requestInfo(Ptr<CTalker> const& a_talker);
    Ptr<defer::defer_base> requestInfo(Ptr<CTalker> const& a_talker);

    sequence::deferred_result<QVariant> _addGroup(Ptr<CZylContactGroup> const& a_group);
    Ptr<defer::defer_base> _removeGroup(Ptr<CZylContactGroup> const& a_group);
    Ptr<defer::defer_base> _renameGroup(Ptr<CZylContactGroup> const& a_group, QString const& a_caption);
    Ptr<defer::defer_base> _addContact(Ptr<CContact> const& a_contact, Ptr<CZylContactGroup> const& a_group);
    // An add of the contact to a group is on its way to the server.
    bool isContactBeingAdded(Ptr<CContact> const& a_contact) const;
    // The contact shows in the null group for a server item under a group
    // the server's list lacks.
    bool isOrphanInNullGroup(Ptr<CContact> const& a_contact, Ptr<CZylContactGroup> const& a_group) const;
    Ptr<defer::defer_base> _removeContact(Ptr<CContact> const& a_contact, Ptr<CZylContactGroup> const& a_group);
    Ptr<defer::defer_base> _moveContact(
        Ptr<CContact> const& a_contact, Ptr<CZylContactGroup> const& a_from, Ptr<CZylContactGroup> const& a_to);
    Ptr<defer::defer_base> _modifyContact(Ptr<CContact> const& a_contact, QHash<QString, QVariant> const& a_values);
    // A record of the message in each format the connection declares.
    Ptr<defer::defer_base> _sendMessage(Ptr<IMessage> const& a_message);
    Ptr<defer::defer_base> sendMessage(Uin const& a_uin, QHash<QString, QVariant> const& a_record);
    // Only while no search runs.
    Ptr<defer::defer_base> sendSearchRequest(QHash<QString, QVariant> const& a_query, bool a_addGiven);
    Ptr<defer::defer_base> _beginSearch(QHash<QString, QVariant> const& a_fields, bool a_oneUin);
    sequence::deferred_result<void> requestAvatar(Ptr<CTalker> const& a_talker);
    // Saves the image on the server; the person's own form takes an id.
    Ptr<defer::defer_base> _setAvatar(QByteArray const& a_image);
    using CTalker::_setAvatar;
    Ptr<defer::defer_base> _requestAuthorize(Ptr<CContact> const& a_contact, QString const& a_reason);

protected:
    bool hasConnection() const;
    IConnection* connection() const;

    CExternPtrOwner<IConnection> m_connection;
    IProtocol* m_iprotocol;
    AccountUin m_uin;
    Protocol m_protocol;
    Network m_network;
    QString m_password;
    sequence::deferred_result<void> m_statusResult;
    sequence::deferred_result_controller<void> m_planedStatusResult;
    ContactStatus m_settingStatus;
    ContactStatus m_planedStatus;
    QHash<Ptr<CZylContactGroup>, sequence::deferred_result<QVariant>> m_groupsInAction;
    QHash<QPair<Ptr<CContact>, Ptr<CZylContactGroup>>, sequence::deferred_result<void>> m_contactsInAction;
    QHash<int, COperationQueue> m_queues;
    sequence::deferred_result_controller<void> m_avatarGate;
    // The number of the avatar request queued last.
    quint64 m_lastAvatarAsked = 0;

    // Steps of a queued contact-list edit.
    sequence::deferred_result<QVariant> _getGroupId(Ptr<CZylContactGroup> const& a_group);
    sequence::deferred_result<QVariant> _doAddGroup(Ptr<CZylContactGroup> const& a_group);
    sequence::deferred_result<void> _doAddContact(
        Uin const& a_uin, Ptr<CZylContactGroup> const& a_group, QString const& a_name);
    sequence::deferred_result<void> _doMoveContact(
        Ptr<CContact> const& a_contact, Ptr<CZylContactGroup> const& a_from, Ptr<CZylContactGroup> const& a_to);
    // The two steps as deferred steps holding the writer and the group.
    template <class Group> std::function<sequence::deferred_result<QVariant>()> getGroupId(Group const& a_group)
    {
        Ptr<CConnectionWriter> const self = _this_ptr(this);
        return [self, a_group] { return self->_getGroupId(a_group); };
    }
    template <class Group> std::function<sequence::deferred_result<QVariant>()> doAddGroup(Group const& a_group)
    {
        Ptr<CConnectionWriter> const self = _this_ptr(this);
        return [self, a_group] { return self->_doAddGroup(a_group); };
    }

private:
    using ConnectionCall = std::function<void(IConnection&, quint64)>;

    // Registers the action, then calls the connection with its cookie.
    sequence::deferred_result<void> sendAction(
        std::function<notification::CError(NZylNetwork::NErrors::ProtocolErrors, QString const&)> const& a_maker,
        ConnectionCall const& a_call);

    bool isPlanSetStatus() const;
    void setSettingStatus(ContactStatus a_status);
    void unsetSettingStatus();
    sequence::deferred_result<void> sendSetStatus(ContactStatus a_status);
    sequence::deferred_result<void> startSetStatus(ContactStatus a_status);
    sequence::deferred_result<void> proccessPlanedSetStatus();
    void planedStatusCantProcessed(sequence::exception const& a_exception);
    void endPlanedStatus(sequence::deferred_result_controller<void> const& a_plan);
    void endPlanedStatusError(
        sequence::exception const& a_exception, sequence::deferred_result_controller<void> const& a_plan);
    void cancelPlanedStatus();
    Ptr<defer::defer_base> planSetStatus(ContactStatus a_status);
    // The request's result: the change's, with a blocked account shown.
    Ptr<defer::defer_base> statusRequestResult(sequence::deferred_result<void> const& a_change);
};

} // namespace NKernel
