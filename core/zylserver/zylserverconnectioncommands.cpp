// The commands of the service connection: each logs, checks the login where
// it needs one, sends through the stream and reads the answer.
#include "zylserverconnection.h"

#include "commands/autoupdate.h"
#include "commands/identitycmd.h"
#include "commands/infocmd.h"
#include "commands/settingscmd.h"
#include "zylserverstream.h"

#include <weftline/logger/log.h>
#include <weftline/sequence/chain.h>

namespace NZylServer {

namespace {

// The answer of a call, ready for its steps.
sequence::node<void, QVariant> answerOf(sequence::deferred_result<QVariant> const& a_answer)
{
    return sequence::node<void, QVariant>(a_answer);
}

} // namespace

// The pattern of the commands below: new_request sends, and the parse function turns the raw
// QVariant answer into the typed result. The login check comes before new_request, so a call
// refused there sends nothing.
sequence::deferred_result<QSet<AccountBuddy>> CZylServerConnection::getIdentity()
{
    LOG_TRACE << L"Запрос identity";
    checkAuthorized();
    return answerOf(new_request(NIdentity::NContacts::method, NIdentity::NContacts::param()))
        .try_(&NIdentity::NContacts::parse);
}

// The cookie is left out of the log line; it goes only into the request.
sequence::deferred_result<void> CZylServerConnection::addAccount(QString const& a_cookie)
{
    LOG_INFO << L"Добавить аккаунт  с кукой ";
    checkAuthorized();
    return answerOf(new_request(NIdentity::NMerge::method, NIdentity::NMerge::param(a_cookie)))
        .try_(&NIdentity::NMerge::parse);
}

sequence::deferred_result<void> CZylServerConnection::delAccount(AccountBuddy const& a_account)
{
    LOG_INFO << L"Удалить аккаунт " << a_account;
    checkAuthorized();
    // The command names a contact by text uin and network, so the account is reduced to those two.
    Buddy const contact { a_account.uin.text(), a_account.net };
    return answerOf(new_request(NIdentity::NDelete::method, NIdentity::NDelete::param(contact)))
        .try_(&NIdentity::NDelete::parse)
        .catch_(&NIdentity::NDelete::catchFailed);
}

// Sends nothing: the caller gets an error at once.
Ptr<defer::defer_base> CZylServerConnection::getAccounts()
{
    return defer::create_error();
}

// The catch_ stands after the try_, so it sees a failed request as well as an answer that parse
// rejects.
sequence::deferred_result<QPair<int, QString>> CZylServerConnection::getSetting(QString const& a_name)
{
    LOG_TRACE << L"Отправить запрос на получении настроек " << a_name.toStdWString();
    return answerOf(new_request(NSettings::NGet::method, NSettings::NGet::param(a_name)))
        .try_(&NSettings::NGet::parse)
        .catch_(&NSettings::NGet::catchFailed);
}

// The value goes to param as it came; the plug-in passes either a plain string or a
// json::CTextSource wrapped in the variant.
sequence::deferred_result<int> CZylServerConnection::setSetting(
    QString const& a_name, int a_version, QVariant const& a_value)
{
    LOG_INFO << L"Отправка настройки на сервер " << a_name.toStdWString() << L" ver " << a_version;
    return answerOf(new_request(NSettings::NPost::method, NSettings::NPost::param(a_name, a_version, a_value)))
        .try_(&NSettings::NPost::parse)
        .catch_(&NSettings::NPost::catchFailed);
}

sequence::deferred_result<int> CZylServerConnection::getClientId()
{
    LOG_INFO << L"Запросить новый клиентский индентификатор ";
    return answerOf(new_request(NInfo::NCliendId::method, NInfo::NCliendId::param())).try_(&NInfo::NCliendId::parse);
}

// There is no login check, because chatbackAuthorize asks for the bots while the connection is
// still not authorised.
sequence::deferred_result<QSet<Buddy>> CZylServerConnection::queryBots()
{
    LOG_DEBUG << L"Запросить список ботов с сервера";
    return answerOf(new_request(NInfo::NBots::method, NInfo::NBots::param())).try_(&NInfo::NBots::parse);
}

// Note that param takes the version first and the files second, the reverse of this method's
// order.
sequence::deferred_result<QString> CZylServerConnection::autoupdate(
    QSet<zyl::FileInfo> const& a_files, zyl::ClientVersion const& a_version)
{
    LOG_DEBUG << L"Запросить автообновление с сервера";
    return answerOf(new_request(NAutoupdate::method, NAutoupdate::param(a_version, a_files))).try_(&NAutoupdate::parse);
}

} // namespace NZylServer
