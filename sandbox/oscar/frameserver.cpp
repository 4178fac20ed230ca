#include "frameserver.h"

#include <QHostAddress>
#include <QTcpSocket>

namespace sandbox::oscar {

FrameServer::FrameServer(QObject* a_parent)
    : QObject(a_parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &FrameServer::onNewConnection);
}

bool FrameServer::listen(quint16 a_port)
{
    return m_server.listen(QHostAddress::LocalHost, a_port);
}

QString FrameServer::address() const
{
    return QStringLiteral("127.0.0.1:%1").arg(port());
}

void FrameServer::onNewConnection()
{
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        Client& client = m_clients[socket];
        client.socket = socket;
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_clients.remove(socket);
            socket->deleteLater();
        });
        send(client, 1, u32(1));
    }
}

void FrameServer::onReadyRead(QTcpSocket* a_socket)
{
    auto const found = m_clients.find(a_socket);
    if (found == m_clients.end())
        return;
    Client& client = found.value();
    client.reader.feed(a_socket->readAll());
    Frame frame;
    while (a_socket->state() == QAbstractSocket::ConnectedState && client.reader.next(&frame)) {
        ReceivedFrame received;
        received.channel = frame.channel;
        bool const isSnac = frame.channel == 2 && readSnac(frame.body, &received.snac);
        m_received << received;
        onFrame(client, frame, isSnac ? &received.snac : nullptr);
    }
}

void FrameServer::send(Client& a_client, quint8 a_channel, QByteArray const& a_body)
{
    Frame frame;
    frame.channel = a_channel;
    frame.sequence = a_client.sequence++;
    frame.body = a_body;
    a_client.socket->write(frameBytes(frame));
}

void FrameServer::sendSnac(Client& a_client, Snac const& a_snac)
{
    send(a_client, 2, snacBytes(a_snac));
}

void FrameServer::close(Client& a_client)
{
    a_client.socket->disconnectFromHost();
}

QList<FrameServer::Client*> FrameServer::clients()
{
    QList<Client*> all;
    for (Client& client : m_clients)
        all << &client;
    return all;
}

} // namespace sandbox::oscar
