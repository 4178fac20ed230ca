// The chatback attempt of the service connection: the bots query, one
// chatback command per account, the protocol requests to the bots, and the
// wait for the cookie that a bot sends.
#include "zylserverconnection.h"
#include "zylserverstream.h"

#include "buddieslog.h"
#include "commands/authorizecmd.h"

#include <weftline/application/time_seam.h>
#include <weftline/logger/log.h>
#include <weftline/reference/asserter.h>
#include <weftline/sequence/chain.h>
#include <weftline/sequence/logic_error.h>
#include <zyl/kernel/iaccount.h>
#include <zyl/plugins/zylservererrors.h>

#include <stdexcept>

namespace NZylServer {

namespace {

// A failed command ends nothing: the other accounts' commands still go,
// and the cookie or the timer ends the attempt.
void catchExcpetion(sequence::exception const& a_error)
{
    LOG_WARN << L"chatback command failed, the attempt goes on: " << sequence::info(a_error).toStdWString();
}

} // namespace

// Compares the network text exactly: of bots 10 on net x and 20 on net y, an account on x gets
// only 10. No match gives an empty set, and the account then sends no protocol request.
QSet<Buddy> getBotsForAccount(QSet<Buddy> const& a_bots, Ptr<IAccount> const& a_account)
{
    QSet<Buddy> bots;
    QString const network = a_account->network().text();
    for (Buddy const& bot : a_bots) {
        if (bot.net == network)
            bots.insert(bot);
    }
    return bots;
}

// Starts the attempt and returns at once; the pair comes later from cookieForChatback, or an error
// from waitChatbackTimeout. The steps run in order: the bots query, the commands, then the
// protocol requests, which need the bots that receivedBots has stored.
sequence::deferred_result<QPair<Ptr<IAccount>, QString>> CZylServerConnection::chatbackAuthorize(
    QSet<Ptr<IAccount>> const& a_accounts)
{
    LOG_INFO << L"Запросить куку по chatback для аккаунтов " << logForm(a_accounts);
    checkNotAuthorized();
    if (isWaitChatback())
        throw new std::logic_error("now wait chatback");
    // The timer starts before the flag is set, because beginWaitChatbackFailedTimer asserts that
    // no wait is under way.
    beginWaitChatbackFailedTimer();
    m_waitChatback = true;
    LOG_DEBUG << L"Запросить список ботов сервера";
    Ptr<CZylServerConnection> const self = _this_ptr(this);
    // The connection is registered before the first request goes out, so it is already waiting
    // when a bot sends the cookie.
    if (Ptr<IZylServerConnectionHost> const host = zylServerPlugin())
        host->addConnectionForChatbackAuthorize(self, a_accounts);
    m_chatbackAccounts = a_accounts;
    // The chain's own result is dropped: only the cookie or the timer ends
    // the attempt.
    sequence::new_started()
        .dtry_([self] { return self->queryBots(); })
        .try_([self](QSet<Buddy> const& a_bots) { self->receivedBots(a_bots); })
        .dtry_([self] { return self->sendChatbackRequests(); })
        .try_([self] { self->sendChatbackProtocolRequests(); });
    return m_chatbackResult;
}

// The host adds these bots to the ones it knows, while m_bots is replaced and holds just this
// answer. Both happen before the commands go.
void CZylServerConnection::receivedBots(QSet<Buddy> const& a_bots)
{
    LOG_DEBUG << L"Получен списко ботов с сервера" << logForm(a_bots);
    if (Ptr<IZylServerConnectionHost> const host = zylServerPlugin())
        host->addChatbackAuthorizeCookieBots(a_bots);
    m_bots = a_bots;
}

sequence::deferred_result<void> CZylServerConnection::sendChatbackRequests()
{
    LOG_INFO << L"Отправить запросы авторизации для аккаунтов " << logForm(m_chatbackAccounts);
    Ptr<CZylServerConnection> const self = _this_ptr(this);
    sequence::node<void, void> chain = sequence::new_started();
    // Each account's step joins the end of the chain, so the commands go one after another. The
    // catch_ belongs to the step before it: with accounts A and B, a failure of A is logged and
    // B's command still goes. With no accounts the chain passes straight on.
    for (Ptr<IAccount> const& account : m_chatbackAccounts)
        chain = chain.dtry_([self, account] { return self->sendChatbackRequests(account); }).catch_(&catchExcpetion);
    return chain;
}

sequence::deferred_result<void> CZylServerConnection::sendChatbackRequests(Ptr<IAccount> const& a_account)
{
    LOG_TRACE << L"Отправить запрос на получении куки для аккаунта" << a_account->id().toStdWString();
    return sequence::node<void, QVariant>(
        new_request(NAuthorize::NChatback::method, NAuthorize::NChatback::param(a_account)))
        .try_(&NAuthorize::NChatback::parse);
}

// One command outside an attempt: it starts no timer and touches none of the waiting state, and a
// failure reaches the caller instead of being logged and dropped.
sequence::deferred_result<void> CZylServerConnection::queryChatbackAuthorizeForAccount(Ptr<IAccount> const& a_account)
{
    LOG_INFO << L"Запросить chatback авторизацию для аккаунта " << a_account->id().toStdWString();
    return sequence::node<void, QVariant>(
        new_request(NAuthorize::NChatback::method, NAuthorize::NChatback::param(a_account)))
        .try_(&NAuthorize::NChatback::parse);
}

void CZylServerConnection::sendChatbackProtocolRequests()
{
    LOG_TRACE << L"Отправить проткольный запросы авторизации";
    for (Ptr<IAccount> const& account : m_chatbackAccounts) {
        for (Buddy const& bot : getBotsForAccount(m_bots, account))
            account->sendZylServerAuthorizeRequest(Uin(bot.uin));
    }
}

// The first outcome wins: a cookie that comes after the result is complete does not change it, but
// the timer is still stopped and the flag cleared.
void CZylServerConnection::cookieForChatback(QString const& a_cookie, Ptr<IAccount> const& a_account)
{
    if (!m_chatbackResult.is_complited())
        m_chatbackResult.toResult(qMakePair(a_account, a_cookie));
    endWaitChatbackFailedTimer();
    m_waitChatback = false;
}

// The is_complited check keeps a cookie that came first; otherwise whoever waits for the result
// gets ChatbackAuthorizeTimeoutError.
void CZylServerConnection::waitChatbackTimeout()
{
    LOG_ERROR << L"Chatback authorize timeout";
    if (!m_chatbackResult.is_complited())
        m_chatbackResult.toException(sequence::exception(new ChatbackAuthorizeTimeoutError));
    endWaitChatbackFailedTimer();
    m_waitChatback = false;
}

void CZylServerConnection::beginWaitChatbackFailedTimer()
{
    LOG_TRACE << L"Запустим timer для отказа от chatback авторизации";
    ZYL_ASSERT(!isWaitChatback());
    m_waitChatbackTimer.start(timeSeam::scaled(kChatbackWait));
}

void CZylServerConnection::endWaitChatbackFailedTimer()
{
    LOG_TRACE << L"Оставноить timer chatback авторизации";
    m_waitChatbackTimer.stop();
}

// There is no login check, since this command is the one that asks for the login. The error
// handler copies the account, because it runs when the answer comes and the reference may be gone
// by then.
sequence::deferred_result<void> CZylServerConnection::cookieAuthorize(
    Ptr<IAccount> const& a_account, QString const& a_cookie)
{
    LOG_INFO << L"Запрос авторизации по куки " << L" для аккаунта " << a_account->id().toStdWString();
    return sequence::node<void, QVariant>(
        new_request(NAuthorize::NAuthorize::method, NAuthorize::NAuthorize::param(a_account, a_cookie)))
        .try_(&NAuthorize::NAuthorize::parse)
        .catch_([a_account](
                    sequence::exception const& a_error) { NAuthorize::NAuthorize::catchFailed(a_error, a_account); });
}

} // namespace NZylServer
