/*
 * Runs a connect as a chain driven by socket states and by the ends of its stages. The sign-on
 * leaves an address and a cookie; the login socket's change to unconnected then makes
 * onStateChanged() open the second socket, where the activation uses that cookie. A service
 * request enters the chain at that same point with its own address. One timer, m_socket and
 * m_stage are shared by both halves, and the failures that stop the chain go through end(), which
 * clears all three before it reports.
 */
#include "requests/openconnectionrequest.h"

#include "coders/closecoder.h"
#include "coders/familylistcoders.h"
#include "oscarconnection.h"
#include "requests/activationrequest.h"
#include "requests/bosrequest.h"
#include "requests/newservicerequest.h"
#include <zyl/network/check.h>
#include <zyl/network/timescale.h>

namespace NZylNetwork::NOscar {

using namespace NErrors;

namespace {

// Only a host name that cannot be resolved counts as NetworkError; a refused connection, for
// example, becomes UnknownError.
ProtocolErrors codeOf(QAbstractSocket::SocketError a_error)
{
    return a_error == QAbstractSocket::HostNotFoundError ? NetworkError : UnknownError;
}

} // namespace

COpenConnectionRequest::COpenConnectionRequest(COscarConnection* a_session)
    : COscarQuery(a_session)
{
    m_timer.setSingleShot(true);
    QObject::connect(&m_timer, &QTimer::timeout, this, &COpenConnectionRequest::onTimeout);
}

COpenConnectionRequest::~COpenConnectionRequest()
{
    delete m_socket;
}

// The new socket's packets go to the session, not to this request; they come back through
// onResponse(). The proxy has to be set before the caller connects.
OscarSocket* COpenConnectionRequest::newSocket()
{
    auto* const socket = new OscarSocket(this);
    if (COscarConnection* const owner = session()) {
        ZYL_NETWORK_CHECK(QObject::connect(socket, &CIMSocket::newPacket, owner, &COscarConnection::onNewPacket));
        socket->setProxy(owner->sessionProxy());
    }
    return socket;
}

void COpenConnectionRequest::dropSocket()
{
    if (!m_socket)
        return;
    // Disconnecting first keeps the signals that abort() emits from reaching this request. The
    // deletion is deferred because this may run inside one of the socket's own signals.
    QObject::disconnect(m_socket, nullptr, this, nullptr);
    m_socket->abort();
    m_socket->deleteLater();
    m_socket = nullptr;
}

OscarSocket* COpenConnectionRequest::getConnection()
{
    OscarSocket* const socket = m_socket;
    if (socket)
        QObject::disconnect(socket, nullptr, this, nullptr);
    // Clearing the member keeps the destructor and dropSocket() away from a socket that was handed
    // over. It was made with this request as its parent, so the caller must give it a new parent
    // if it is to outlive the request.
    m_socket = nullptr;
    return socket;
}

void COpenConnectionRequest::start()
{
    COscarConnection* const owner = session();
    if (!owner)
        throw CInvalidImplementationException();
    m_timer.start(scaledInterval(kConnectTimeoutMs));
    m_socket = newSocket();
    // The state report is queued while the error report below is direct, so an error is already
    // recorded when onStateChanged() looks for it.
    ZYL_NETWORK_CHECK(QObject::connect(
        m_socket, &CIMSocket::stateChanged, this, &COpenConnectionRequest::onStateChanged, Qt::QueuedConnection));
    ZYL_NETWORK_CHECK(
        QObject::connect(m_socket, &QAbstractSocket::errorOccurred, this, &COpenConnectionRequest::onSocketError));
    auto* const signOn = new CBOSRequest(owner, m_socket);
    ZYL_NETWORK_CHECK(signOn->addErrback(this, SLOT(onBosRequestFailed())));
    ZYL_NETWORK_CHECK(signOn->addCallback(this, SLOT(onBosReceived())));
    // From here on packets passed to onResponse() go to the sign-on.
    m_stage = signOn;
    if (!m_socket->connectToHost(owner->loginServer(), false))
        end(UnknownError);
}

void COpenConnectionRequest::onResponse(OscarPacket* a_packet)
{
    if (m_stage)
        m_stage->onResponse(a_packet);
}

void COpenConnectionRequest::onSocketError(QAbstractSocket::SocketError a_error)
{
    // Only records the error. The request ends in onStateChanged(), once the socket is unconnected
    // and no server address has been received.
    addError(codeOf(a_error));
}

void COpenConnectionRequest::onBosRequestFailed()
{
    auto const* const signOn = qobject_cast<CBOSRequest*>(sender());
    end(signOn ? signOn->lastError() : UnknownError);
}

void COpenConnectionRequest::onBosReceived()
{
    // The sender tells the two cases apart: a finished service request has no login connection to
    // close, a finished sign-on has.
    if (auto const* const service = qobject_cast<CNewServiceRequest*>(sender())) {
        onServiceReceived(service);
        return;
    }
    auto const* const signOn = qobject_cast<CBOSRequest*>(sender());
    if (!signOn || !m_socket)
        return;
    m_server = signOn->serverString();
    m_cookie = signOn->cookie();
    // With no stage set, packets that still arrive on the login connection are dropped by
    // onResponse().
    m_stage = nullptr;
    OscarPacket close;
    addFlapHeader(&close, 4);
    close.write<CCloseCoder>(m_socket);
    // Some login servers keep the connection after the close frame: the
    // client ends it once the frame is out, and the BOS connection follows.
    m_socket->disconnectFromHost();
}

void COpenConnectionRequest::onServiceReceived(CNewServiceRequest const* a_service)
{
    if (hasEnded())
        return;
    m_server = a_service->serverString();
    // An address that carries its port already is used as it is.
    if (!m_server.contains(QLatin1Char(':')))
        m_server += QStringLiteral(":%1").arg(kServicePort);
    m_cookie = a_service->cookie();
    m_serviceMode = kIconServiceMode;
    // Starting a timer that already runs restarts it, so the time for the service connection
    // counts from the arrival of its address.
    m_timer.start(scaledInterval(kServiceReadyTimeoutMs));
    // Called directly, since no login socket is there to report a state change; the null socket
    // passes the check there.
    onStateChanged();
}

void COpenConnectionRequest::onStateChanged()
{
    // Queued: a report of the login socket may come once the BOS one is open.
    if (hasEnded() || m_activating || (m_socket && m_socket->state() != QAbstractSocket::UnconnectedState))
        return;
    dropSocket();
    // No address means that the login connection closed before the sign-on succeeded. If no error
    // was recorded either, end() turns NoError into UnknownError.
    if (m_server.isEmpty()) {
        end(lastError());
        return;
    }
    emit bosResieved();
    // Set before the second socket opens, so that a late state report cannot open another one.
    m_activating = true;
    m_socket = newSocket();
    // The second socket gets slots of its own, because a close now means failure, whereas the
    // close of the login socket is the normal way forward.
    ZYL_NETWORK_CHECK(QObject::connect(
        m_socket, &CIMSocket::stateChanged, this, &COpenConnectionRequest::onServerStateChanged, Qt::QueuedConnection));
    ZYL_NETWORK_CHECK(
        QObject::connect(m_socket, &QAbstractSocket::errorOccurred, this, &COpenConnectionRequest::onServerError));
    auto* const activation = new CActivationRequest(session(), m_socket, m_cookie, m_serviceMode);
    ZYL_NETWORK_CHECK(QObject::connect(activation, SIGNAL(complete()), this, SLOT(onActivated())));
    ZYL_NETWORK_CHECK(QObject::connect(activation, &CQuery::failed, this, [this] { end(lastError()); }));
    m_stage = activation;
    if (!m_socket->connectToHost(m_server, false))
        end(UnknownError);
}

void COpenConnectionRequest::onServerError(QAbstractSocket::SocketError a_error)
{
    // Kept until onServerStateChanged() sees the socket unconnected; a close without a socket
    // error leaves the initial UnknownError.
    m_serverError = codeOf(a_error);
}

void COpenConnectionRequest::onServerStateChanged()
{
    if (m_socket && m_socket->state() == QAbstractSocket::UnconnectedState)
        end(m_serverError);
}

void COpenConnectionRequest::onActivated()
{
    if (hasEnded())
        return;
    // Without this the connect timer could still fire and call end(). The socket stays in m_socket
    // until getConnection() takes it.
    m_timer.stop();
    m_stage = nullptr;
    emit complete();
}

void COpenConnectionRequest::onTimeout()
{
    end(UnknownError);
}

void COpenConnectionRequest::cancel()
{
    end(NetworkError);
}

void COpenConnectionRequest::end(ProtocolErrors a_code)
{
    if (hasEnded())
        return;
    m_timer.stop();
    // The stage is disconnected before the socket is aborted, so a failure it reports because of
    // that cannot come back here. failWith() runs last, when the socket and the stage are already
    // gone from the members.
    if (m_stage) {
        QObject::disconnect(m_stage, nullptr, this, nullptr);
        m_stage->deleteLater();
    }
    m_stage = nullptr;
    dropSocket();
    failWith(a_code == NoError ? UnknownError : a_code);
}

} // namespace NZylNetwork::NOscar
