/*
 * Runs the sign-on as a chain of events. start checks the credentials and emits started; onReady
 * takes the server's address and connects the socket; onConnected sends the hello; onResponse
 * sends the login on the hello's answer and ends on the verdict. One single-shot timer is
 * restarted at each step from onReady on, and hasEnded keeps late events from acting on an ended
 * request.
 */
#include "requests/loginrequest.h"

#include "logincoder.h"
#include "mailruconnection.h"
#include "mrimcommands.h"
#include "mrimconstants.h"
#include "mrimpacketheader.h"
#include "mrimsocket.h"
#include "requests/serverrequestconnection.h"
#include <zyl/network/check.h>
#include <zyl/network/timescale.h>

namespace NZylNetwork::NMailRu {

using namespace NErrors;

CLoginRequest::CLoginRequest(CMailRuConnection* a_session)
    : CMrimDefaultHandler(a_session)
{
    m_timeout.setSingleShot(true);
    QObject::connect(&m_timeout, &QTimer::timeout, this, &CLoginRequest::onTimeout);
}

void CLoginRequest::start()
{
    CMailRuConnection const* const owner = session();
    if (!owner || owner->uin().isEmpty() || owner->password().isEmpty()) {
        failWith(InvalidArguments);
        return;
    }
    emit started();
}

void CLoginRequest::onReady()
{
    if (hasEnded())
        return;
    // The address is read from the signal's sender, so this slot works only when a
    // CServerRequestConnection's signal calls it.
    auto const* const server = qobject_cast<CServerRequestConnection*>(sender());
    ZYL_NETWORK_CHECK(server);
    if (!server) {
        emit failed();
        return;
    }
    QString const address = server->serverString();
    if (address.isEmpty()) {
        // The login server's own error is passed on if it has one; an empty answer without an
        // error counts as NetworkError.
        failWith(server->hasErrors() ? server->lastError() : NetworkError);
        return;
    }
    CMrimSocket* const connection = socket();
    if (!connection) {
        failWith(UnknownError);
        return;
    }
    // UniqueConnection keeps a second onReady from connecting the slot twice, which would send two
    // hellos.
    QObject::connect(connection, &QAbstractSocket::connected, this, &CLoginRequest::onConnected, Qt::UniqueConnection);
    // A server that accepts and then says nothing would leave the sign-on
    // pending for ever.
    m_timeout.start(scaledInterval(kSignOnTimeoutMs));
    // What the socket cannot read as one host and one port starts nothing
    // and would leave the sign-on without an outcome.
    if (!connection->connectToHost(address, false)) {
        qCWarning(networkLog) << "The MRIM login server's answer names no server:" << address;
        failWith(NetworkError);
    }
}

void CLoginRequest::onTimeout()
{
    if (hasEnded())
        return;
    qCWarning(networkLog) << "The MRIM server has not answered in time during the sign-on; it ends";
    // Its failure makes the connection close the socket.
    failWith(NetworkError);
}

void CLoginRequest::onConnected()
{
    CMrimSocket* const connection = socket();
    if (hasEnded() || !connection)
        return;
    // Restarting replaces what is left of the 60 s for connecting with 10 s for the hello's
    // answer.
    m_timeout.start(scaledInterval(kAnswerTimeoutMs));
    XPacket<CMailRuParser> hello;
    addMrimHeader(&hello, kMrimHello, true);
    hello.write<CMrimHelloCoder>(connection);
}

void CLoginRequest::onResponse(XPacket<CMailRuParser>* a_packet)
{
    // The base handler has to run first: it starts the pings on the hello's answer and records why
    // a login was rejected, before this method emits failed.
    CMrimDefaultHandler::onResponse(a_packet);
    if (hasEnded())
        return;
    // Each answer gives the next step its own wait.
    m_timeout.start(scaledInterval(kAnswerTimeoutMs));
    switch (a_packet->value<mrim_packet_header_t>(kMrimHeaderValue).msg) {
    case kMrimHelloAck:
        sendLogin();
        break;
    case kMrimLoginAck:
        emit complete();
        break;
    case kMrimLoginReject:
        // The base handler has added InvalidLogin or UnknownError by now; failWith would put
        // another error on top of it.
        emit failed();
        break;
    // Other packets are left to the base handler; they do not end the sign-on but do renew its
    // wait.
    default:
        break;
    }
}

void CLoginRequest::sendLogin()
{
    CMailRuConnection* const owner = session();
    CMrimSocket* const connection = socket();
    if (!owner || !connection) {
        failWith(UnknownError);
        return;
    }
    QString const login = owner->uin();
    QString const password = owner->password();
    // Checked again because the session's login and password may have changed since start.
    if (login.isEmpty() || password.isEmpty()) {
        failWith(InvalidArguments);
        return;
    }
    XPacket<CMailRuParser> packet;
    addMrimHeader(&packet, kMrimLogin, true);
    packet.appendValue(login, kMrimUinValue);
    packet.appendValue(password, kMrimPasswordValue);
    packet.appendValue(owner->targetStatus(), kMrimStatusValue);
    packet.write<CLoginCoder>(connection);
}

} // namespace NZylNetwork::NMailRu
