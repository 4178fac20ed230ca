/*
 * Opens a connection of its own to the login server, gathers in m_received what arrives and turns
 * it into the server string. The socket's closing and the timeout both lead to onDisconnect(), the
 * one place that emits complete(). Errors are only recorded on the way there.
 */
#include "requests/serverrequestconnection.h"

#include "mailruconnection.h"
#include <zyl/network/check.h>
#include <zyl/network/timescale.h>

#include <QTcpSocket>

namespace NZylNetwork::NMailRu {

using namespace NErrors;

CServerRequestConnection::CServerRequestConnection(CMailRuConnection* a_session)
    : CMrimQuery(a_session)
{
    m_timeout.setSingleShot(true);
    QObject::connect(&m_timeout, &QTimer::timeout, this, &CServerRequestConnection::onTimeout);
}

QString CServerRequestConnection::serverString() const
{
    return m_server;
}

void CServerRequestConnection::start()
{
    CMailRuConnection* const owner = session();
    if (!owner) {
        addError(NetworkError);
        onDisconnect();
        return;
    }
    m_socket = new QTcpSocket(this);
    qRegisterMetaType<QAbstractSocket::SocketState>("QAbstractSocket::SocketState");
    QObject::connect(m_socket, &QAbstractSocket::errorOccurred, this, &CServerRequestConnection::onError);
    QObject::connect(m_socket, &QAbstractSocket::stateChanged, this, &CServerRequestConnection::onStateChanged);
    QObject::connect(m_socket, &QIODevice::readyRead, this, &CServerRequestConnection::onReadyRead);
    m_socket->setProxy(owner->proxy());
    // "host:2042" gives "host" and 2042. The port is 0 when it is absent, not a number or above
    // 65535.
    QStringList const parts = owner->loginServerString().split(QLatin1Char(':'), Qt::SkipEmptyParts);
    quint16 const port = parts.size() > 1 ? parts.at(1).toUShort(nullptr, 10) : 0;
    // Started before connecting, so the time limit covers the connection attempt as well as the
    // wait for the text.
    m_timeout.start(scaledInterval(kTimeoutMs));
    m_socket->connectToHost(parts.value(0), port, QIODevice::ReadWrite);
}

void CServerRequestConnection::onError(QAbstractSocket::SocketError)
{
    addError(NetworkError);
}

void CServerRequestConnection::onStateChanged()
{
    if (!m_socket || m_socket->state() == QAbstractSocket::UnconnectedState)
        onDisconnect();
}

void CServerRequestConnection::onReadyRead()
{
    if (!m_socket)
        return;
    m_received += m_socket->readAll();
    if (m_received.size() > kMaxAnswer) {
        qCWarning(networkLog) << "The MRIM login server sends more than an address; its answer is dropped";
        // Cleared before abort(), because the state change that abort() causes runs
        // onDisconnect(), which reads this buffer.
        m_received.clear();
        m_socket->abort();
    }
}

void CServerRequestConnection::onTimeout()
{
    qCWarning(networkLog) << "The MRIM login server did not answer in time";
    addError(NetworkError);
    // A partial text must not be taken for an address.
    m_received.clear();
    if (m_socket)
        m_socket->abort();
    // The abort() above may have led here already through the state change; m_completed then makes
    // this call do nothing.
    onDisconnect();
}

void CServerRequestConnection::onDisconnect()
{
    if (m_completed)
        return;
    m_completed = true;
    m_timeout.stop();
    if (m_socket) {
        // Bytes may still wait in the socket when it closes, so they are fetched before it is
        // given up.
        if (m_socket->isReadable())
            m_received += m_socket->readAll();
        // Cut off first, so that no later signal of the socket reaches this query. The deletion is
        // deferred because this method can run inside one of the socket's own signals.
        QObject::disconnect(m_socket, nullptr, this, nullptr);
        m_socket->deleteLater();
        m_socket = nullptr;
    }
    // As ASCII up to the first zero byte; a line break or spaces around the
    // address are not part of it.
    int const end = m_received.indexOf('\0');
    // Without a zero byte indexOf() gives -1 and the whole text is used: "host:2042\n" becomes
    // "host:2042".
    m_server = QString::fromLatin1(end < 0 ? m_received : m_received.left(end)).trimmed();
    emit complete();
}

} // namespace NZylNetwork::NMailRu
