/*
 * Runs the life of one account's stream: connecting, pinging, closing, reconnecting and logging
 * in. connectToServer leads, at once or after the host's wait, to toConnecting, which makes the
 * stream and hangs the next steps on m_connecting: success starts the pinger and emits ready(),
 * failure goes to toClose. A closed stream ends in toCloseAfterCloseStream, where m_closing
 * decides between a new attempt and telling the host. m_stream and m_connecting together give the
 * state: both set while connecting, the stream alone once it is up. Requests need a stream, and
 * login must come before those that need an authorised connection.
 */
#include "zylserverconnection.h"

#include "callerrors.h"
#include "commands/authorizecmd.h"
#include "commands/faultcode.h"
#include "commands/infocmd.h"
#include "components/zylserverping.h"
#include "streamerrors.h"
#include "unknownerror.h"
#include "zylserverstream.h"

#include <weftline/application/time_seam.h>
#include <weftline/defer/defer_callbacks.h>
#include <weftline/logger/log.h>
#include <weftline/reference/asserter.h>
#include <weftline/sequence/chain.h>
#include <weftline/sequence/logic_error.h>
#include <zyl/kernel/iaccount.h>
#include <zyl/kernel/izylaccount.h>

#include <QTimer>

#include <stdexcept>

namespace NZylServer {

namespace {

wchar_t const kObjectTag[] = L"object";
wchar_t const kIdTag[] = L"id";
// The service's fault for a request that needs a login the stream lacks.
int const kNotAuthorizedFault = 1000;

// Callers of connectNow get this one error whatever made the attempt fail; the real reason goes
// only to toClose.
void toException(sequence::deferred_result_controller<void> const& a_result)
{
    a_result.toException(sequence::exception(new std::logic_error("unspicify")));
}

using VoidCallback = defer::callback::_callback<void>;
using ErrorCallback = defer::callback::_callback<notification::CError>;

} // namespace

CZylServerConnection::CZylServerConnection(Ptr<IZylServerConnectionHost> const& a_host)
    : CSmartObjectEx<IZylServerConnectionHost>(a_host)
    , CopyLogger(a_host.get())
{
    tags()->set_tag(kObjectTag, L"zyl server connection");
    LOG_TRACE << L"[CONSTUCTOR] ";
    m_pinger = new CPinger(this);
    m_waitChatbackTimer.setSingleShot(true);
    // A deadline: it may not end early.
    m_waitChatbackTimer.setTimerType(Qt::PreciseTimer);
    ZYL_ASSERT(connect(&m_waitChatbackTimer, SIGNAL(timeout()), this, SLOT(waitChatbackTimeout())));
    m_connectWait.setSingleShot(true);
    // A wait: it may not end early.
    m_connectWait.setTimerType(Qt::PreciseTimer);
    ZYL_ASSERT(connect(&m_connectWait, SIGNAL(timeout()), this, SLOT(connectWaitOver())));
}

CZylServerConnection::~CZylServerConnection() = default;

Ptr<CZylServerConnection> CZylServerConnection::init(Ptr<IZylAccount> const& a_account)
{
    if (a_account != m_zylAccount) {
        m_zylAccount = a_account;
        if (m_zylAccount)
            tags()->set_tag(kIdTag, m_zylAccount->id().toStdWString());
    }
    clear();
    return _this_ptr(this);
}

// The flag stops a nested call, should letting go of the stream or the pinger lead back here.
// Clearing m_reconnecting is what cancels a planned reconnection, as its timer cannot be stopped.
void CZylServerConnection::clear()
{
    if (m_clearing)
        return;
    m_clearing = true;
    m_reconnecting = false;
    m_stream = nullptr;
    m_pinger->clear();
    m_clearing = false;
}

Endpoint CZylServerConnection::endpoint() const
{
    Ptr<IZylServerConnectionHost> const host = zylServerPlugin();
    return host ? host->endpoint() : Endpoint();
}

// Null once the parent is gone, which is why the callers here test the result before using it. The
// const_cast is there to call parent() from a const method.
Ptr<IZylServerConnectionHost> CZylServerConnection::zylServerPlugin() const
{
    Ptr<ISmartObject> const parent = const_cast<CZylServerConnection*>(this)->parent();
    return parent ? check_cast<IZylServerConnectionHost>(parent) : Ptr<IZylServerConnectionHost>();
}

Ptr<CZylServerStream> CZylServerConnection::newZylServerStream()
{
    return _new_ptr(new CZylServerStream(_this_ptr(this)));
}

// Four cases: a stream that is up succeeds at once, one that is closing or not yet streaming fails
// with ZylServerNotReadyError, a wait or an attempt under way is joined, and otherwise a new
// attempt starts.
sequence::deferred_result<void> CZylServerConnection::connectToServer()
{
    LOG_DEBUG << L"Запрос на соедиение с севером";
    if (m_stream && !m_connecting) {
        // Up already, or on its way down.
        if (m_stream->isStreaming() && !m_stream->isClosing())
            return sequence::makeResult();
        return sequence::makeException<void>(sequence::exception(new ZylServerNotReadyError));
    }
    if (m_connectWait.isActive())
        return m_waitingConnect;
    // The host is asked for a wait only when there is no stream; a caller joining a running
    // attempt is not delayed.
    Ptr<IZylServerConnectionHost> const host = zylServerPlugin();
    std::chrono::milliseconds const wait
        = host && !m_stream ? host->connectWait(m_zylAccount) : std::chrono::milliseconds(0);
    if (wait.count() > 0)
        return connectAfter(wait);
    return connectNow();
}

// beginConnection leaves an existing stream alone, so several callers can hang their results on
// the same m_connecting. This needs m_connecting to be set, which connectToServer sees to by
// dealing with a finished stream first.
sequence::deferred_result<void> CZylServerConnection::connectNow()
{
    beginConnection();
    sequence::deferred_result_controller<void> result;
    m_connecting->addCallback(VoidCallback([result] { result.toResult(); }));
    m_connecting->addErrback(VoidCallback([result] { toException(result); }));
    return result;
}

// The wait is the host's, already scaled by the time seam.
sequence::deferred_result<void> CZylServerConnection::connectAfter(std::chrono::milliseconds a_wait)
{
    LOG_INFO << L"the service's answers passed what is read: the connection starts in " << a_wait.count() << L" ms";
    // A fresh controller for each wait, since the previous one has already been answered. Further
    // calls of connectToServer return this same result while the timer runs.
    m_waitingConnect = sequence::deferred_result_controller<void>();
    m_connectWait.start(int(a_wait.count()));
    return m_waitingConnect;
}

void CZylServerConnection::connectWaitOver()
{
    // Copied first: the callbacks below may run much later, when another wait could have replaced
    // the member.
    sequence::deferred_result_controller<void> const result = m_waitingConnect;
    sequence::deferred_result<void> const connected = connectNow();
    connected.add_callback([result] { result.toResult(); });
    connected.add_exception_callback([result](sequence::exception const& a_error) { result.toException(a_error); });
}

void CZylServerConnection::dropWaitingConnect()
{
    if (!m_connectWait.isActive())
        return;
    // Stopped before the failure is reported, so that a handler which connects again does not find
    // the timer active and get back the result that has just failed.
    m_connectWait.stop();
    m_waitingConnect.toException(sequence::exception(new ZylServerNotReadyError));
}

void CZylServerConnection::beginConnection()
{
    if (!m_stream)
        toConnecting();
}

// Expects no stream. The signals are connected before the stream starts connecting, so that
// nothing it reports early is missed.
void CZylServerConnection::toConnecting()
{
    LOG_INFO << L"Запуск процесса подключения к зыл серверу для зыл аккаунта "
             << (m_zylAccount ? m_zylAccount->id().toStdWString() : std::wstring());
    LOG_DEBUG << L"begin connection";
    ZYL_ASSERT(!m_stream);
    m_stream = newZylServerStream();
    Ptr<CZylServerConnection> const self = _this_ptr(this);
    // A raw pointer, used in the handlers only for comparison: a signal from a stream that has
    // since been replaced is ignored, and the handlers do not keep the stream alive.
    CZylServerStream* const stream = m_stream.get();
    // The stream does not tell its owner when the service ends it.
    ZYL_ASSERT(connect(stream, &CZylServerStream::closeStream, this, [this, stream] {
        if (stream == m_stream.get())
            onStreamClosedByService();
    }));
    ZYL_ASSERT(connect(stream, &CZylServerStream::streamError, this, [this, stream](notification::CError a_error) {
        if (stream == m_stream.get())
            onStreamError(a_error);
    }));
    m_connecting = m_stream->connectToServer();
    m_connecting->addErrback(defer::callback::method(&CZylServerConnection::toClose, self));
    m_connecting->addCallback(defer::callback::method(&CZylServerConnection::beginPing, self));
    m_connecting->addCallback(defer::callback::method(&CZylServerConnection::connectionSuccess, self));
    ZYL_ASSERT(isConnecting() || m_reconnecting || !m_stream);
}

void CZylServerConnection::connectionSuccess()
{
    // Cleared before the signal: slots of ready() then see isStreaming() true if the stream is
    // streaming, and connectToServer treats the stream as up rather than connecting.
    m_connecting = nullptr;
    emit ready();
}

void CZylServerConnection::beginPing()
{
    m_pinger->begin();
}

void CZylServerConnection::endPing()
{
    m_pinger->end();
}

// Only the error for passing the bound matters here, and the host is told so that it can set the
// wait for later connects. The closing of the stream is handled apart from this, through
// closeStream.
void CZylServerConnection::onStreamError(notification::CError const& a_error)
{
    if (a_error != stanzaPastBoundZylServerError)
        return;
    if (Ptr<IZylServerConnectionHost> const host = zylServerPlugin())
        host->streamPastBound(_this_ptr(this));
}

void CZylServerConnection::onStreamClosedByService()
{
    // While connecting, the errback set in toConnecting deals with the failure, and after
    // disconnectFromServer no replacement is wanted; both are left out here.
    if (m_stream && !m_connecting && !m_disconnected && m_stream->isClose())
        toClose(notification::CError());
}

// Does nothing without a stream. If a close is already under way it joins that one's defer instead
// of closing again, and the rest happens in toCloseAfterCloseStream.
void CZylServerConnection::toClose(notification::CError const& a_error)
{
    if (!m_stream)
        return;
    endPing();
    Ptr<defer::defer_base> const closed = m_stream->isClosing() ? m_stream->closeDefer() : m_stream->close(0);
    Ptr<CZylServerConnection> const self = _this_ptr(this);
    closed->addCallback(defer::callback::method(&CZylServerConnection::toCloseAfterCloseStream, self, a_error));
    closed->addErrback(ErrorCallback(&defer::callback::_post_error));
}

std::chrono::seconds CZylServerConnection::reconnectTimeout() const
{
    // An attempt that failed before the stream was up counts as 30 s even without a login; only a
    // stream that was up and never authorised gives 120 s.
    return m_connecting || m_authorized ? kReconnectDelay : kReconnectDelayNotLoggedIn;
}

void CZylServerConnection::toCloseAfterCloseStream(notification::CError const&)
{
    // Already released: the stream's close ran both ways to here.
    if (!m_stream)
        return;
    // Must be read before m_connecting is cleared below: a first attempt that fails without a
    // login would otherwise wait 120 s instead of 30 s.
    std::chrono::seconds const delay = reconnectTimeout();
    if (m_connecting) {
        ZYL_ASSERT(m_stream);
        ZYL_ASSERT(m_stream->isClose());
        m_connecting = nullptr;
    }
    // Released before a reconnection is planned, because beginConnection makes a new stream only
    // when there is none.
    m_stream = nullptr;
    if (!m_closing)
        reconnect(delay);
    else if (Ptr<IZylServerConnectionHost> const host = zylServerPlugin())
        host->connectionClosed(_this_ptr(this));
}

void CZylServerConnection::reconnect(std::chrono::seconds a_delay)
{
    LOG_DEBUG << L"reconect in " << a_delay.count() << L" seccond";
    m_reconnecting = true;
    // With this object as context the shot is dropped if the connection is destroyed first.
    // Otherwise it always fires, and reconnectionTimer checks m_reconnecting to see whether it is
    // still wanted.
    QTimer::singleShot(timeSeam::scaled(a_delay), this, &CZylServerConnection::reconnectionTimer);
}

void CZylServerConnection::reconnectionTimer()
{
    if (!m_reconnecting)
        return;
    m_reconnecting = false;
    // Does nothing if connectToServer has brought up a stream in the meantime. The host is not
    // asked for a wait on this path.
    beginConnection();
}

void CZylServerConnection::close()
{
    // Set first, because it makes toCloseAfterCloseStream report to the host instead of planning a
    // reconnection.
    m_closing = true;
    dropWaitingConnect();
    if (m_stream && !m_reconnecting) {
        reconnect(notification::CError());
        return;
    }
    m_reconnecting = false;
    if (Ptr<IZylServerConnectionHost> const host = zylServerPlugin())
        host->connectionClosed(_this_ptr(this));
}

// Only closes the stream; whether a new one follows is decided by m_closing once it has closed.
// During an attempt the stream alone is closed here, and the rest is left to the errback on
// m_connecting.
void CZylServerConnection::reconnect(notification::CError const& a_error)
{
    if (m_connecting)
        m_stream->close(0);
    else
        // Up with or without a login: either way the stream goes, and the
        // close ends in connectionClosed.
        toClose(a_error);
}

void CZylServerConnection::disconnectFromServer()
{
    if (Ptr<IZylServerConnectionHost> const host = zylServerPlugin())
        host->removeConnectionForChatbackAuthorize(_this_ptr(this));
    // Asked for: the host drops this connection, nothing reconnects. A ping
    // still under way when the stream goes only logs its failure.
    m_disconnected = true;
    // A reconnection planned after the service ended the last stream would
    // bring one up for a connection its holder has let go.
    m_reconnecting = false;
    dropWaitingConnect();
    m_chatbackAccounts.clear();
    endPing();
    // Closed directly: going through toClose would, for a stream that is up, plan a reconnection.
    if (m_stream)
        m_stream->close(0);
}

bool CZylServerConnection::isStreaming() const
{
    return m_stream && !m_connecting && m_stream->isStreaming() && !m_stream->isClosing();
}

void CZylServerConnection::checkAuthorized() const
{
    // Thrown as a pointer, so a catch clause has to name a pointer type.
    if (!m_authorized)
        throw new ZylServerNotAuthorizeError;
}

void CZylServerConnection::checkNotAuthorized() const
{
    if (m_authorized)
        throw new zylServer::authorized;
}

// Checks only that a stream exists, not that it is already streaming; isStreaming() answers that.
Ptr<CZylServerStream> CZylServerConnection::sendingStream() const
{
    if (!m_stream)
        throw_exception(new ZylServerNotReadyError);
    return m_stream;
}

// Throws at once without a stream. Before a login the answer is passed on untouched, since a fault
// 1000 is then no loss; after it, that fault reaches the caller as RequestRefusedForLostLogin. The
// stream is captured so that a late refusal is matched to the one the request went out on.
sequence::deferred_result<QVariant> CZylServerConnection::new_request(QString const& a_method, QVariant const& a_params)
{
    Ptr<CZylServerStream> const stream = sendingStream();
    sequence::deferred_result<QVariant> const answer = stream->request(a_method, a_params);
    if (!m_authorized)
        return answer;
    sequence::deferred_result_controller<QVariant> result;
    Ptr<CZylServerConnection> const self = _this_ptr(this);
    answer.add_callback([result](QVariant const& a_answer) { result.toResult(a_answer); });
    answer.add_exception_callback([self, stream, result](sequence::exception const& a_error) {
        result.toException(
            self->refusedForLostLogin(a_error, stream) ? sequence::exception(new RequestRefusedForLostLogin) : a_error);
    });
    return result;
}

bool CZylServerConnection::refusedForLostLogin(
    sequence::exception const& a_error, Ptr<CZylServerStream> const& a_stream)
{
    if (faultCode(a_error) != kNotAuthorizedFault)
        return false;
    // With three requests refused on one stream, the first clears the flag and emits loginLost(),
    // while the other two only return true. A refusal from an earlier stream does not undo the
    // login either.
    if (m_authorized && a_stream == m_stream) {
        LOG_INFO << L"the service lost the login: a new one is needed";
        // Cleared before the signal so that a slot can call login() right away, which
        // checkNotAuthorized would otherwise refuse.
        m_authorized = false;
        emit loginLost();
    }
    return true;
}

// Throws before sending anything if already authorised or without a stream; the account must not
// be null. catchFailed stands before setAuthorized, so it deals with a failed answer or parse and
// not with the later steps. Choosing the client id comes last, so the result can fail although the
// login itself was made.
sequence::deferred_result<void> CZylServerConnection::login(QPair<Ptr<IAccount>, QString> const& a_cookie)
{
    Ptr<IAccount> const account = a_cookie.first;
    QString const cookie = a_cookie.second;
    LOG_INFO << L"Попытка авторизваться для аккаунта " << account->id().toStdWString();
    checkNotAuthorized();
    sequence::deferred_result<QVariant> const answer
        = sendingStream()->request(NAuthorize::NAuthorize::method, NAuthorize::NAuthorize::param(account, cookie));
    Ptr<CZylServerConnection> const self = _this_ptr(this);
    return sequence::node<void, QVariant>(answer)
        .try_(&NAuthorize::NAuthorize::parse)
        .catch_(
            [account](sequence::exception const& a_error) { NAuthorize::NAuthorize::catchFailed(a_error, account); })
        .try_([self] { self->setAuthorized(); })
        .dtry_([self] { return self->selectCurrentCleintId(); });
}

void CZylServerConnection::setAuthorized()
{
    if (m_authorized)
        return;
    m_authorized = true;
    emit authorized();
}

sequence::deferred_result<void> CZylServerConnection::selectCurrentCleintId()
{
    Ptr<IZylServerConnectionHost> const host = zylServerPlugin();
    // Zero stands for no stored id, and a missing host counts the same; both lead to asking the
    // service for one.
    int const stored = host ? host->getCurrentClientId() : 0;
    if (stored != 0) {
        LOG_INFO << L"Загружен ранее полученный идентификатор клиента " << stored;
        setCurrentClientId(stored);
        return sequence::makeResult();
    }
    LOG_TRACE << L"Необходимо запросить клиентский идентификатор с сервера";
    Ptr<CZylServerConnection> const self = _this_ptr(this);
    return sequence::new_started().dtry_([self] { return self->getClientId(); }).try_([self](int a_clientId) {
        self->setCurrentClientId(a_clientId);
    });
}

void CZylServerConnection::setCurrentClientId(int a_clientId)
{
    LOG_INFO << L"Использовать клиентсикй идентификатор " << a_clientId;
    m_clientId = a_clientId;
    // The host stores the id, so the next selectCurrentCleintId finds it and need not ask the
    // service again.
    if (Ptr<IZylServerConnectionHost> const host = zylServerPlugin())
        host->setCurrentClientId(a_clientId);
    if (m_stream)
        m_stream->setIdPrefix(a_clientId);
}

// Goes through new_request, so on an authorised connection a refused ping is enough to discover a
// lost login.
sequence::deferred_result<int> CZylServerConnection::ping(int a_counter)
{
    LOG_INFO << L"[command] " << L"ping " << a_counter;
    Ptr<CZylServerConnection> const self = _this_ptr(this);
    return sequence::new_started()
        .dtry_([self, a_counter] { return self->new_request(NTest::NPing::method, NTest::NPing::param(a_counter)); })
        .try_(&NTest::NPing::parse);
}

} // namespace NZylServer
