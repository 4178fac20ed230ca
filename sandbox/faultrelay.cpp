/*
 * Relays TCP connections between local clients and a server and breaks them on purpose after a
 * number of server packets. Each accepted client gets a server socket of its own, and the signal
 * handlers of the pair share one state object. Client bytes pass as they come, while on a faulty
 * connection the server's bytes are cut into packets by their length field to count them. listen()
 * has to come before address(), as the port is chosen there.
 */
#include "faultrelay.h"

#include <QRandomGenerator>
#include <QTcpSocket>
#include <QtEndian>

#include <memory>

namespace NSandbox {

// Header size, where the length field starts, how many bytes it has, and whether it is
// little-endian. The length covers what follows the header.
Framing const kOscarFraming { 6, 4, 2, false };
Framing const kMrimFraming { 44, 16, 4, true };

namespace {

constexpr int kGarbageSize = 256;

// The state of one relayed connection.
struct Link
{
    // Server bytes that do not make up a whole packet yet.
    QByteArray pending;
    int packets = 0;
    // Once set, nothing more is relayed in either direction.
    bool broken = false;
    bool faulty = true;
};

} // namespace

CFaultRelay::CFaultRelay(Framing const& a_framing, Fault a_fault, int a_afterPackets, QObject* a_parent)
    : QObject(a_parent)
    , m_framing(a_framing)
    , m_fault(a_fault)
    , m_afterPackets(a_afterPackets)
{
    connect(&m_listener, &QTcpServer::newConnection, this, &CFaultRelay::onConnection);
}

bool CFaultRelay::listen(QHostAddress const& a_server, quint16 a_serverPort)
{
    // Stored before listening, as onConnection() needs them for the first client.
    m_server = a_server;
    m_serverPort = a_serverPort;
    return m_listener.listen(QHostAddress::LocalHost, 0);
}

QString CFaultRelay::address() const
{
    return QStringLiteral("%1:%2").arg(m_listener.serverAddress().toString()).arg(m_listener.serverPort());
}

void CFaultRelay::onConnection()
{
    while (QTcpSocket* const client = m_listener.nextPendingConnection()) {
        // A child of the client socket, so deleting the client deletes both.
        auto* const server = new QTcpSocket(client);
        // The handlers must be in place before connecting, or the client's early bytes might not
        // be sent on.
        relay(client, server);
        server->connectToHost(m_server, m_serverPort);
    }
}

void CFaultRelay::relay(QTcpSocket* a_client, QTcpSocket* a_server)
{
    auto const link = std::make_shared<Link>();
    // A negative limit makes every connection faulty. With a limit of 2 the first two are faulty
    // and later ones pass untouched.
    link->faulty = m_faultyConnections < 0 || m_connections++ < m_faultyConnections;
    // What the client sends before the server answers waits in its socket.
    connect(a_server, &QTcpSocket::connected, a_client, [a_client, a_server] { a_server->write(a_client->readAll()); });
    connect(a_client, &QTcpSocket::readyRead, a_server, [a_client, a_server, link] {
        // Read and dropped, so that the client's data does not pile up in the socket.
        if (link->broken)
            a_client->readAll();
        else if (a_server->state() == QAbstractSocket::ConnectedState)
            a_server->write(a_client->readAll());
    });
    connect(a_server, &QTcpSocket::readyRead, a_client, [this, a_client, a_server, link] {
        QByteArray const bytes = a_server->readAll();
        if (link->broken)
            return;
        if (m_fault == Fault::None || !link->faulty) {
            a_client->write(bytes);
            return;
        }
        // Whole packets pass until the count is reached; the fault takes
        // the place of the next one.
        link->pending += bytes;
        while (!link->broken) {
            QByteArray const before = link->pending;
            if (!takePacket(link->pending))
                break;
            // takePacket() has cut the packet off the front, so the difference in size is its
            // length. With 20 bytes before and 4 after, the first 16 are sent.
            a_client->write(before.left(before.size() - link->pending.size()));
            // Tested after the packet is sent, so at least one gets through even for a count of 0.
            if (++link->packets >= m_afterPackets) {
                link->broken = true;
                qInfo("fault after %d packets", link->packets);
                breakConnection(a_client, a_server);
            }
        }
    });
    connect(a_client, &QTcpSocket::disconnected, a_client, &QObject::deleteLater);
    // The client is closed in turn, and its own disconnected signal then deletes the pair.
    connect(a_server, &QTcpSocket::disconnected, a_client, &QTcpSocket::disconnectFromHost);
}

// Removes one whole packet from the front, or leaves the bytes untouched and returns false until
// more arrive. With a header of 6 and a length field of 10 it waits for 16 bytes.
bool CFaultRelay::takePacket(QByteArray& a_pending) const
{
    if (a_pending.size() < m_framing.headerSize)
        return false;
    uchar const* const at = reinterpret_cast<uchar const*>(a_pending.constData()) + m_framing.lengthOffset;
    quint32 length = 0;
    if (m_framing.lengthSize == 2)
        length = m_framing.littleEndian ? qFromLittleEndian<quint16>(at) : qFromBigEndian<quint16>(at);
    else
        length = m_framing.littleEndian ? qFromLittleEndian<quint32>(at) : qFromBigEndian<quint32>(at);
    // In 64 bits, since a 32-bit length plus the header could wrap.
    qint64 const whole = qint64(m_framing.headerSize) + length;
    if (a_pending.size() < whole)
        return false;
    a_pending.remove(0, int(whole));
    return true;
}

void CFaultRelay::breakConnection(QTcpSocket* a_client, QTcpSocket* a_server)
{
    switch (m_fault) {
    case Fault::Drop:
        a_server->abort();
        a_client->abort();
        a_client->deleteLater();
        break;
    case Fault::Garbage: {
        QByteArray garbage(kGarbageSize, '\0');
        for (char& byte : garbage)
            byte = char(QRandomGenerator::global()->bounded(256));
        a_client->write(garbage);
        break;
    }
    // The sockets stay open; the broken mark set by the caller is what stops the traffic.
    case Fault::Silent:
    case Fault::None:
        break;
    }
}

} // namespace NSandbox
