#include "mrimstandin.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

namespace NSandbox::NMrim {

namespace {

constexpr char kGarbageByte = '\xAB';

} // namespace

CMrimStandIn::CMrimStandIn(QObject* a_parent)
    : QObject(a_parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &CMrimStandIn::onNewConnection);
}

bool CMrimStandIn::listen(quint16 a_port)
{
    return m_server.listen(QHostAddress::LocalHost, a_port);
}

quint16 CMrimStandIn::port() const
{
    return m_server.serverPort();
}

QString CMrimStandIn::address() const
{
    return QStringLiteral("127.0.0.1:%1").arg(port());
}

void CMrimStandIn::answer(quint32 a_command, QList<Reply> a_replies)
{
    m_answers.insert(a_command, a_replies);
}

void CMrimStandIn::fault(quint32 a_command, Fault a_fault, int a_amount)
{
    m_faults.insert(a_command, FaultScript { a_fault, a_amount });
}

void CMrimStandIn::push(quint32 a_msg, QByteArray const& a_body)
{
    push(packet(0, a_msg, a_body));
}

void CMrimStandIn::push(QByteArray const& a_bytes)
{
    for (Client const& client : m_clients) {
        if (client.socket->state() == QAbstractSocket::ConnectedState)
            client.socket->write(a_bytes);
    }
}

void CMrimStandIn::closeConnections()
{
    for (Client const& client : m_clients)
        client.socket->disconnectFromHost();
}

int CMrimStandIn::connectionCount() const
{
    return m_clients.size();
}

QList<WirePacket> CMrimStandIn::received(int a_connection) const
{
    return a_connection >= 0 && a_connection < m_clients.size() ? m_clients.at(a_connection).received
                                                                : QList<WirePacket>();
}

void CMrimStandIn::onNewConnection()
{
    while (QTcpSocket* const socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        int const index = m_clients.size();
        m_clients.append(Client { socket, {}, {} });
        connect(socket, &QTcpSocket::readyRead, this, [this, index] { onReadyRead(index); });
    }
}

void CMrimStandIn::onReadyRead(int a_index)
{
    Client& client = m_clients[a_index];
    client.pending += client.socket->readAll();
    WirePacket next;
    while (takePacket(m_clients[a_index].pending, next)) {
        m_clients[a_index].received.append(next);
        emit packetReceived(a_index, next.msg);
        handle(a_index, next);
    }
}

void CMrimStandIn::handle(int a_index, WirePacket const& a_packet)
{
    QTcpSocket* const socket = m_clients.at(a_index).socket;
    QByteArray answer;
    for (Reply const& reply : m_answers.value(a_packet.msg))
        answer += packet(a_packet.seq, reply.msg, reply.body);
    auto const fault = m_faults.constFind(a_packet.msg);
    if (fault == m_faults.constEnd()) {
        send(socket, answer, 0);
        return;
    }
    switch (fault->fault) {
    case Fault::Close:
        socket->disconnectFromHost();
        break;
    case Fault::Silence:
        break;
    case Fault::Garbage:
        send(socket, QByteArray(fault->amount, kGarbageByte), 0);
        break;
    case Fault::Delay: {
        QPointer<QTcpSocket> const target = socket;
        QTimer::singleShot(fault->amount, this, [this, target, answer] {
            if (target)
                send(target, answer, 0);
        });
        break;
    }
    case Fault::Pieces:
        send(socket, answer, fault->amount);
        break;
    }
}

void CMrimStandIn::send(QTcpSocket* a_socket, QByteArray const& a_bytes, int a_pieceSize)
{
    if (a_pieceSize <= 0 || a_bytes.size() <= a_pieceSize) {
        a_socket->write(a_bytes);
        return;
    }
    a_socket->write(a_bytes.left(a_pieceSize));
    a_socket->flush();
    QPointer<QTcpSocket> const target = a_socket;
    QByteArray const rest = a_bytes.mid(a_pieceSize);
    QTimer::singleShot(1, this, [this, target, rest, a_pieceSize] {
        if (target)
            send(target, rest, a_pieceSize);
    });
}

} // namespace NSandbox::NMrim
