/*
 * Sends an account's commands to its protocol connection: avatar and contact details, edits of the
 * contact list, authorization requests. A command that waits for an answer is checked first and
 * then goes through sendAction, which ties the plug-in call to a cookie and hands back the result
 * kept for it. Edits of the contact list also need the list to be loaded. An authorization request
 * has no cookie and counts as done once sent, and removing a contact from several groups is a
 * chain of single removals.
 */
#include "account/connectionwriter.h"

#include "account.h"
#include "accounterrors.h"
#include "actionmanager.h"
#include "kernellog.h"
#include <weftline/logger/log.h>
#include <weftline/sequence/chain.h>

namespace NKernel {

namespace {

using NZylNetwork::NErrors::ProtocolErrors;

} // namespace

// Pairs one plug-in call with a new action: the cookie goes out with the call, and the action's
// result goes back to the caller. a_maker turns a protocol error code into the error to report;
// a_call is run once, before this returns.
sequence::deferred_result<void> CConnectionWriter::sendAction(
    std::function<notification::CError(ProtocolErrors, QString const&)> const& a_maker, ConnectionCall const& a_call)
{
    // The answer may come before the call returns, so the action is
    // registered first.
    Action const action = actionManager().createAction(a_maker);
    a_call(*connection(), action.cookie);
    return action.result;
}

sequence::deferred_result<void> CConnectionWriter::_sendSetAvatar(QByteArray const& a_image)
{
    LOG_DEBUG << L"[command] " << L"установка аватары размером " << a_image.size();
    checkAccountConnected();
    // The error maker keeps this pointer, so the account can still be named when the answer comes
    // after this method has returned.
    Ptr<CAccount const> const account = _account();
    return sendAction(
        [account](ProtocolErrors a_code, QString const&) { return NAccount::makeSetMyAvatarError(account, a_code); },
        [a_image](IConnection& a_connection, quint64 a_cookie) { a_connection.saveMyAvatar(a_image, a_cookie); });
}

sequence::deferred_result<void> CConnectionWriter::_sendRequestAvatar(QString const& a_uin)
{
    LOG_DEBUG << L"[command] " << L"Получить аватар для " << a_uin.toStdWString();
    checkAccountConnected();
    return sendAction(
        {}, [a_uin](IConnection& a_connection, quint64 a_cookie) { a_connection.requestAvatar(a_uin, a_cookie); });
}

sequence::deferred_result<void> CConnectionWriter::_sendRequestInfo(Uin const& a_uin)
{
    LOG_DEBUG << L"[command] " << L"получить информацию о " << a_uin.text().toStdWString();
    checkAccountConnected();
    return sendAction({}, [a_uin](IConnection& a_connection, quint64 a_cookie) {
        a_connection.requestContactInfo(a_uin.text(), a_cookie);
    });
}

sequence::deferred_result<void> CConnectionWriter::_sendModifyContact(
    Uin const& a_uin, QHash<QString, QVariant> const& a_values)
{
    LOG_DEBUG << L"[command] " << L"инзменениe контакта " << a_uin.text().toStdWString();
    // Connection first, then the list: with both conditions unmet, the caller gets the
    // connection's failure. Both checks stand before sendAction, so a command they stop by
    // throwing leaves no action registered.
    checkAccountConnected();
    checkContactListLoaded();
    return sendAction({}, [a_uin, a_values](IConnection& a_connection, quint64 a_cookie) {
        a_connection.modifyContact(a_uin.text(), a_values, a_cookie);
    });
}

sequence::deferred_result<void> CConnectionWriter::_sendAddGroup(QString const& a_name)
{
    LOG_DEBUG << L"[command] " << L"добавление группы с заголовком " << a_name.toStdWString();
    checkAccountConnected();
    checkContactListLoaded();
    return sendAction(
        {}, [a_name](IConnection& a_connection, quint64 a_cookie) { a_connection.addGroup(a_name, a_cookie); });
}

sequence::deferred_result<void> CConnectionWriter::_sendMoveContact(
    Uin const& a_uin, QVariant const& a_from, QVariant const& a_to)
{
    LOG_DEBUG << L"[command] " << L"перенос контакта " << a_uin.text().toStdWString() << L" из группы " << a_from
              << L" в группу " << a_to;
    checkAccountConnected();
    checkContactListLoaded();
    // The plug-in takes the destination first.
    return sendAction({}, [a_uin, a_from, a_to](IConnection& a_connection, quint64 a_cookie) {
        a_connection.moveContact(a_uin.text(), a_to, a_from, a_cookie);
    });
}

sequence::deferred_result<void> CConnectionWriter::_sendRemoveContactFromGroup(
    Uin const& a_uin, QVariant const& a_group)
{
    LOG_DEBUG << L"[command] " << L"удаление контакта " << a_uin.text().toStdWString() << L" из группы " << a_group;
    checkAccountConnected();
    checkContactListLoaded();
    return sendAction({}, [a_uin, a_group](IConnection& a_connection, quint64 a_cookie) {
        a_connection.removeContact(a_uin.text(), a_group, a_cookie);
    });
}

sequence::deferred_result<void> CConnectionWriter::_sendAddContact(
    Uin const& a_uin, QVariant const& a_group, QString const& a_name)
{
    LOG_DEBUG << L"[command] " << L"добавление контакта " << a_uin.text().toStdWString() << L" в группу " << a_group;
    checkAccountConnected();
    checkContactListLoaded();
    return sendAction({}, [a_uin, a_group, a_name](IConnection& a_connection, quint64 a_cookie) {
        // Here the cookie stands before the name, while the other calls with a cookie take it
        // last.
        a_connection.addContact(a_uin.text(), a_group, a_cookie, a_name);
    });
}

sequence::deferred_result<void> CConnectionWriter::_sendRemoveGroup(QVariant const& a_group)
{
    LOG_DEBUG << L"[command] " << L"удаление группы " << a_group;
    checkAccountConnected();
    checkContactListLoaded();
    return sendAction(
        {}, [a_group](IConnection& a_connection, quint64 a_cookie) { a_connection.removeGroup(a_group, a_cookie); });
}

sequence::deferred_result<void> CConnectionWriter::_sendRenameGroup(
    QVariant const& a_group, QString const& a_oldName, QString const& a_newName)
{
    LOG_DEBUG << L"[command] " << L"переименование группы " << a_group << L" из " << a_oldName.toStdWString() << L" в "
              << a_newName.toStdWString();
    checkAccountConnected();
    checkContactListLoaded();
    // The plug-in takes the new name first.
    return sendAction({}, [a_group, a_oldName, a_newName](IConnection& a_connection, quint64 a_cookie) {
        a_connection.renameGroup(a_group, a_newName, a_oldName, a_cookie);
    });
}

sequence::deferred_result<void> CConnectionWriter::_sendRequestAuthorize(QString const& a_uin, QString const& a_message)
{
    LOG_DEBUG << L"[command] " << L"запрос авторизации у контакта " << a_uin.toStdWString() << L" с сообщением "
              << a_message.toStdWString();
    checkAccountConnected();
    // This call carries no cookie, so no answer can be matched to it. The success returned below
    // says only that the request was handed to the connection, not that the contact agreed.
    connection()->requestAutorization(a_uin, a_message);
    return sequence::makeResult();
}

sequence::deferred_result<void> CConnectionWriter::_sendRemoveContact(Uin const& a_uin, QSet<CGroupId> const& a_groups)
{
    Ptr<CAccount> const self = _account();
    // Starts from a finished success, so an empty set of groups gives success with nothing sent
    // and nothing checked.
    sequence::node<void, void> chain(sequence::makeResult());
    for (CGroupId const& group : a_groups) {
        QVariant const id = group.value();
        // Each removal waits for the success of the one before it and repeats the connection and
        // list checks in its turn. If the second of three groups fails, the first removal stands
        // and the third is not sent. QSet has no fixed order, so which group comes first is not
        // defined.
        chain = chain.dtry_([self, a_uin, id] { return self->_sendRemoveContactFromGroup(a_uin, id); });
    }
    return chain;
}

} // namespace NKernel
