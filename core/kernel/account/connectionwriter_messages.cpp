/*
 * Sends messages and contact searches, and queues avatar and authorization requests. Messages and
 * searches go straight to the connection: an action is registered first, and its cookie goes along
 * with the call so that the answer can be matched to it. The other requests wait in the queue of
 * their kind and run when their turn comes.
 */
#include "account/connectionwriter.h"

#include "account.h"
#include "account/writererrors.h"
#include "accounterrors.h"
#include "actionmanager.h"
#include "contact.h"
#include <weftline/application/heap_return.h>
#include <weftline/logger/log.h>
#include <weftline/sequence/chain.h>
#include <zyl/kernel/imessage.h>
#include <zyl/protocol/iconnection.h>

namespace NKernel {

Ptr<defer::defer_base> CConnectionWriter::sendMessage(Uin const& a_uin, QHash<QString, QVariant> const& a_record)
{
    LOG_DEBUG << L"Отправить сообщение ";
    CActionManager* const actions = _actionManager();
    // The account may have outlived its Zyl account, and then there is nowhere to register the
    // action.
    if (!actions)
        return defer::create_error(accountNotReadyError());
    Ptr<IContact> const contact = createContact(a_uin);
    Ptr<CAccount const> const account = _account();
    // Registered before the connection is called, since the call needs the cookie. The contact
    // made above serves only the error, which is built from the code and leaves the server's text
    // aside.
    Action const action
        = actions->createAction([account, contact](NZylNetwork::NErrors::ProtocolErrors a_code, QString const&) {
              return NAccount::makeSendMessageError(account, contact, a_code);
          });
    connection()->sendMessage(a_uin.text(), a_record, action.cookie);
    return action.callbackDefer;
}

Ptr<defer::defer_base> CConnectionWriter::_sendMessage(Ptr<IMessage> const& a_message)
{
    QHash<QString, QByteArray> const mimes = connection()->mimeTypes();
    Ptr<ITalker> const recipient = a_message->to();
    ZYL_ASSERT(recipient);
    if (mimes.isEmpty()) {
        // A protocol that names no format can carry no text.
        LOG_ERROR << L"Протокол не поддерживает ни один формат сообщений";
        return defer::create_error(NAccount::makeSendMessageError(
            _account(), dyn_cast<IContact>(recipient), NZylNetwork::NErrors::UnknownError));
    }
    // One entry per format: a connection that declares two formats gets the same message twice in
    // one record, each under its format's name.
    QHash<QString, QVariant> record;
    for (auto it = mimes.cbegin(); it != mimes.cend(); ++it) {
        QByteArray const text = a_message->toMimeType(it.key(), it.value());
        LOG_TRACE << it.key().toStdWString() << L": " << QString::fromUtf8(text).toStdWString();
        record.insert(it.key(), text);
    }
    return sendMessage(Uin(recipient->uin()), record);
}

// The caller must make sure that no search is running; _beginSearch does so. The search state is
// entered only after the readiness checks, so a refused request leaves it untouched.
Ptr<defer::defer_base> CConnectionWriter::sendSearchRequest(QHash<QString, QVariant> const& a_query, bool a_addGiven)
{
    LOG_DEBUG << L"Отправить запрос на поиск контактов";
    ZYL_ASSERT(!isInSearch());
    if (!isConnectionReady()) {
        LOG_TRACE << L"Аккаунт не готов для выполнения команды";
        return defer::create_error(accountNotReadyError());
    }
    CActionManager* const actions = _actionManager();
    if (!actions)
        return defer::create_error(accountNotReadyError());
    Action const action = actions->createAction(CActionManager::ErrorMaker());
    beginSearch();
    connection()->searchContact(a_query, 0, action.cookie, a_addGiven);
    Ptr<CConnectionWriter> const self = _this_ptr(this);
    // Both outcomes must end the search, or isInSearch would stay true and _beginSearch would
    // refuse every later one.
    action.result.add_callback([self] { self->endSearch(); });
    action.result.add_exception_callback([self](sequence::exception const&) { self->endSearch(); });
    return action.callbackDefer;
}

Ptr<defer::defer_base> CConnectionWriter::_beginSearch(QHash<QString, QVariant> const& a_query, bool a_addGiven)
{
    LOG_INFO << L"Запрос поиска контактов";
    if (isInSearch())
        return defer::create_error();
    return sendSearchRequest(a_query, a_addGiven);
}

sequence::deferred_result<void> CConnectionWriter::requestAvatar(Ptr<CTalker> const& a_talker)
{
    LOG_INFO << L"Запрос аватрки для " << a_talker->id().toStdWString();
    Ptr<CConnectionWriter> const self = _this_ptr(this);
    QString const uin = a_talker->_uin();
    // Numbers requests in the order they are queued. After three calls the last number is 3, so
    // only the third operation asks for the heap's return; if a fourth is queued before the third
    // runs, that task passes to the fourth.
    quint64 const number = ++m_lastAvatarAsked;
    return addOperation(
        [self, uin, number] {
            // A list's load queues a request for each of its contacts; the
            // heap their steps took is freed once the last has gone.
            if (number == self->m_lastAvatarAsked)
                heapReturn::whenIdle();
            return self->_sendRequestAvatar(uin);
        },
        otGetAvatar);
}

Ptr<defer::defer_base> CConnectionWriter::_setAvatar(QByteArray const& a_image)
{
    LOG_TRACE << L"Установить автвар";
    Ptr<CConnectionWriter> const self = _this_ptr(this);
    // Both names are taken now, so the error can be worded later without asking the account.
    QString const protocol = _account()->protocolName();
    QString const caption = _account()->CTalker::caption();
    return makeDefer(
        sequence::node<void, void>(addOperation([self, a_image] { return self->_sendSetAvatar(a_image); }, otSetAvatar))
            .catch_([protocol, caption](
                        sequence::exception const& a_error) { toAvatarNotSavedError(a_error, protocol, caption); }));
}

Ptr<defer::defer_base> CConnectionWriter::_requestAuthorize(Ptr<CContact> const& a_contact, QString const& a_reason)
{
    LOG_INFO << L"Запрост авторизации у " << a_contact->id().toStdWString();
    Ptr<CConnectionWriter> const self = _this_ptr(this);
    QString const uin = a_contact->uin();
    // Success means the request was handed over, not that the contact has agreed. A failure is
    // passed on untranslated.
    return makeDefer(addOperation(
        [self, uin, a_reason] { return self->_sendRequestAuthorize(uin, a_reason); }, otRequestAuthorization));
}

} // namespace NKernel
