/*
 * Holds what both directions of a transfer share: the offer's cookie, size, files and addresses,
 * the peer connection, and two flags that are set and not cleared. A subclass creates the
 * connection, hands it to setSocket() and reports the end through fail() or finish(). Whichever of
 * these or cancel() comes first sets m_ended, and a later fail() or finish() then does nothing.
 */
#include "requests/mrimfiletransferrequest.h"

#include "mailruconnection.h"
#include "mrimtransferconnection.h"

#include <zyl/protocol/protocolproperties.h>

namespace NZylNetwork::NMailRu {

CMrimFileTransferRequest::CMrimFileTransferRequest(CMailRuConnection* a_session, RequestType a_type)
    : CBaseRequest(a_session, a_type)
{
}

CMrimFileTransferRequest::~CMrimFileTransferRequest() = default;

quint32 CMrimFileTransferRequest::cookie() const
{
    return m_cookie;
}

void CMrimFileTransferRequest::setCookie(quint32 a_cookie)
{
    m_cookie = a_cookie;
}

quint32 CMrimFileTransferRequest::transferSize() const
{
    return m_transferSize;
}

void CMrimFileTransferRequest::setTransferSize(quint32 a_size)
{
    m_transferSize = a_size;
    setParameterValue(NRequests::filesSize, quint64(a_size));
}

QStringList CMrimFileTransferRequest::files() const
{
    return m_files;
}

void CMrimFileTransferRequest::setFiles(QStringList const& a_files)
{
    m_files = a_files;
}

QStringList CMrimFileTransferRequest::sockets() const
{
    return m_sockets;
}

void CMrimFileTransferRequest::setSockets(QStringList const& a_sockets)
{
    m_sockets = a_sockets;
}

CMrimTransferConnection* CMrimFileTransferRequest::socket() const
{
    return m_socket;
}

void CMrimFileTransferRequest::setSocket(CMrimTransferConnection* a_socket)
{
    // The old connection lives on until the event loop deletes it, so its signals to this request
    // are cut first; a late one would be taken for the new connection's. Setting the same
    // connection again changes nothing.
    if (m_socket && m_socket != a_socket) {
        QObject::disconnect(m_socket, nullptr, this, nullptr);
        m_socket->deleteLater();
    }
    m_socket = a_socket;
}

CMailRuConnection* CMrimFileTransferRequest::session() const
{
    return qobject_cast<CMailRuConnection*>(parent());
}

QString CMrimFileTransferRequest::uin() const
{
    return parameterValue(NRequests::requestFrom).toString();
}

void CMrimFileTransferRequest::cancel()
{
    if (m_socket)
        m_socket->cancel();
    setSocket(nullptr);
    // No failed() is emitted for a cancel.
    m_ended = true;
    release();
}

void CMrimFileTransferRequest::reportStarted()
{
    if (m_started)
        return;
    m_started = true;
    emit started();
}

bool CMrimFileTransferRequest::fail()
{
    if (m_ended)
        return false;
    // Set before failed() goes out, so that a slot that comes back into fail() or finish() finds
    // the transfer ended.
    m_ended = true;
    setSocket(nullptr);
    emit failed();
    return true;
}

void CMrimFileTransferRequest::finish()
{
    if (m_ended)
        return;
    m_ended = true;
    release();
}

bool CMrimFileTransferRequest::hasEnded() const
{
    return m_ended;
}

} // namespace NZylNetwork::NMailRu
