/*
 * Tells each client that connects where to go next, by writing one address as bare text and
 * closing. onNewConnection() reads the fault and the server address at the moment it accepts, so
 * both setters affect later connections only. For the refused port, closedAddress() reserves one
 * on first use and keeps it until the destructor closes the descriptor.
 */
#include "mrimloginserver.h"

#include <QTcpSocket>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace NSandbox::NMrim {

CMrimLoginServer::CMrimLoginServer(QObject* a_parent)
    : QObject(a_parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &CMrimLoginServer::onNewConnection);
}

CMrimLoginServer::~CMrimLoginServer()
{
    if (m_refusingSocket >= 0)
        ::close(m_refusingSocket);
}

bool CMrimLoginServer::listen(quint16 a_port)
{
    return m_server.listen(QHostAddress::LocalHost, a_port);
}

quint16 CMrimLoginServer::port() const
{
    return m_server.serverPort();
}

QString CMrimLoginServer::address() const
{
    return QStringLiteral("127.0.0.1:%1").arg(port());
}

void CMrimLoginServer::setServerAddress(QString const& a_address)
{
    m_serverAddress = a_address;
}

void CMrimLoginServer::setFault(Fault a_fault)
{
    m_fault = a_fault;
}

int CMrimLoginServer::connectionCount() const
{
    return m_connections;
}

void CMrimLoginServer::onNewConnection()
{
    while (QTcpSocket* const socket = m_server.nextPendingConnection()) {
        ++m_connections;
        socket->setParent(this);
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        switch (m_fault) {
        case Fault::Silent:
            // Goes on to the next pending connection and so skips the disconnect below, which
            // leaves this socket open.
            continue;
        case Fault::CloseWithoutText:
            break;
        case Fault::None:
            socket->write(m_serverAddress.toLatin1());
            break;
        case Fault::TrailingLineBreak:
            socket->write(m_serverAddress.toLatin1() + "\r\n");
            break;
        case Fault::ClosedPort:
            socket->write(closedAddress().toLatin1());
            break;
        case Fault::NotAnAddress:
            socket->write(m_serverAddress.toLatin1() + ":1");
            break;
        }
        // Closing waits for the text written above to go out, so the client reads it in full
        // before the end of the stream.
        socket->disconnectFromHost();
    }
}

QString CMrimLoginServer::closedAddress()
{
    // Created once, so later calls name the same port. A bound TCP socket that does not listen
    // refuses connections.
    if (m_refusingSocket < 0) {
        m_refusingSocket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in where {};
        where.sin_family = AF_INET;
        where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The port in the structure is still 0, so bind() picks a free one and getsockname() reads
        // back which.
        socklen_t length = sizeof(where);
        if (m_refusingSocket >= 0 && ::bind(m_refusingSocket, reinterpret_cast<sockaddr*>(&where), length) == 0
            && ::getsockname(m_refusingSocket, reinterpret_cast<sockaddr*>(&where), &length) == 0)
            m_refusingPort = ntohs(where.sin_port);
    }
    return QStringLiteral("127.0.0.1:%1").arg(m_refusingPort);
}

} // namespace NSandbox::NMrim
