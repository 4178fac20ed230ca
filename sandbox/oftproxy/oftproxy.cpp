/*
 * Relays OFT connections between two clients that meet under a shared cookie. Each connection
 * first speaks length-prefixed commands: one client creates a session and is told the proxy's port
 * and address, the other joins with that port and the same cookie. Once paired, both are told they
 * are ready and further bytes pass across unparsed. When one side goes, the other is disconnected.
 * A configurable fault replaces the normal answer to a create, and the parsed commands are
 * recorded.
 */
#include "oftproxy.h"

#include <QRandomGenerator>
#include <QTcpSocket>
#include <QtEndian>

#include <utility>

namespace sandbox::oftproxy {

namespace {

constexpr int kProxyFirstHost = 2;
constexpr int kProxyLastHost = 254;
constexpr quint16 kProxyVersion = 0x044A;
constexpr quint16 kProxyCreate = 2;
constexpr quint16 kProxyRelay = 3;
constexpr quint16 kProxyJoin = 4;
constexpr quint16 kProxyReady = 5;
constexpr quint16 kProxyStrangeReply = 0x0007;

QByteArray proxyU16(quint16 a_value)
{
    QByteArray bytes(2, '\0');
    qToBigEndian(a_value, bytes.data());
    return bytes;
}

QByteArray proxyU32(quint32 a_value)
{
    QByteArray bytes(4, '\0');
    qToBigEndian(a_value, bytes.data());
    return bytes;
}

// Reads a command after its length word; false when it is cut short.
bool readProxyCommand(QByteArray const& a_bytes, ProxyCommand* a_command)
{
    // Version, command, 2 + 4 reserved bytes and the name's length.
    if (a_bytes.size() < 11)
        return false;
    a_command->command = qFromBigEndian<quint16>(a_bytes.constData() + 2);
    // Read as unsigned, so lengths above 127 stay positive. With a 5-byte name the next field
    // starts at 16: a create needs 24 bytes, and a join, with its 2-byte port before the cookie,
    // needs 26.
    int const nameLength = quint8(a_bytes.at(10));
    int at = 11 + nameLength;
    if (a_bytes.size() < at)
        return false;
    a_command->screenName = QString::fromUtf8(a_bytes.mid(11, nameLength));
    if (a_command->command == kProxyJoin) {
        if (a_bytes.size() < at + 2)
            return false;
        a_command->port = qFromBigEndian<quint16>(a_bytes.constData() + at);
        at += 2;
    }
    // Whatever follows the 8-byte cookie is ignored.
    if (a_bytes.size() < at + 8)
        return false;
    a_command->cookie = qFromBigEndian<quint64>(a_bytes.constData() + at);
    return true;
}

} // namespace

OftProxy::OftProxy(QObject* a_parent)
    : QObject(a_parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &OftProxy::onNewConnection);
}

// A socket deleted while connected says it is gone, and its partner's
// close says so in turn: neither may reach the list being emptied.
OftProxy::~OftProxy()
{
    // The list is emptied first, and each socket is disconnected from this object before the first
    // one is deleted.
    QList<Client> const clients = std::exchange(m_clients, {});
    for (Client const& client : clients)
        client.socket->disconnect(this);
    for (Client const& client : clients)
        delete client.socket;
}

bool OftProxy::listen(QHostAddress const& a_address, quint16 a_port)
{
    return m_server.listen(a_address, a_port);
}

bool OftProxy::listenOnFreeLoopback()
{
    // Tests run in parallel: each starts at a random address and takes the first free one.
    int const span = kProxyLastHost - kProxyFirstHost + 1;
    int const first = int(QRandomGenerator::global()->bounded(span));
    for (int step = 0; step < span; ++step) {
        // Wraps round so that each of the 253 hosts is tried once: from first = 250, step 5 gives
        // 2 + 255 % 253 = 4.
        int const host = kProxyFirstHost + (first + step) % span;
        if (listen(QHostAddress(QStringLiteral("127.0.0.%1").arg(host))))
            return true;
    }
    return false;
}

// The pointer leads into m_clients, so it must be looked up again after anything that may add or
// remove a client.
OftProxy::Client* OftProxy::clientOf(QTcpSocket const* a_socket)
{
    for (Client& client : m_clients) {
        if (client.socket == a_socket)
            return &client;
    }
    return nullptr;
}

void OftProxy::onNewConnection()
{
    while (QTcpSocket* const socket = m_server.nextPendingConnection()) {
        // Takes the socket from the server: from here on onGone or the destructor deletes it.
        socket->setParent(nullptr);
        m_clients << Client { socket, {}, {}, 0, false };
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] { onGone(socket); });
    }
}

void OftProxy::onReadyRead(QTcpSocket* a_socket)
{
    Client* client = clientOf(a_socket);
    if (!client)
        return;
    // A paired client's bytes are no longer commands and go straight to the partner.
    if (client->partner) {
        client->partner->write(a_socket->readAll());
        return;
    }
    client->pending += a_socket->readAll();
    while (client && !client->partner && client->pending.size() >= 2) {
        // The length does not count its own 2 bytes, so a length of 24 needs 26 queued.
        int const length = qFromBigEndian<quint16>(client->pending.constData());
        if (client->pending.size() < 2 + length)
            return;
        QByteArray const frame = client->pending.mid(2, length);
        client->pending.remove(0, 2 + length);
        ProxyCommand command;
        if (!readProxyCommand(frame, &command)) {
            // Closing may run onGone and remove the client, so it is not touched afterwards.
            a_socket->close();
            return;
        }
        m_commands << command;
        onCommand(*client, command);
        // The command may have closed the socket and removed its entry; a null result ends the
        // loop.
        client = clientOf(a_socket);
    }
    // Bytes that came right behind the pairing command already belong to the partner and are
    // handed on, not parsed.
    if (client && client->partner && !client->pending.isEmpty()) {
        client->partner->write(client->pending);
        client->pending.clear();
    }
}

void OftProxy::onCommand(Client& a_client, ProxyCommand const& a_command)
{
    if (a_command.command == kProxyCreate) {
        a_client.cookie = a_command.cookie;
        // Marks the client as waiting, which lets a later join find it by cookie.
        a_client.creating = true;
        switch (m_fault) {
        case Fault::None:
            a_client.socket->write(
                reply(kProxyRelay, proxyU16(port()) + proxyU32(m_server.serverAddress().toIPv4Address())));
            break;
        case Fault::UnexpectedReply:
            a_client.socket->write(reply(kProxyStrangeReply));
            break;
        case Fault::Silence:
            break;
        case Fault::Close:
            a_client.socket->close();
            break;
        }
        return;
    }
    // Other commands have no effect beyond having been recorded.
    if (a_command.command != kProxyJoin)
        return;
    for (Client& creator : m_clients) {
        // The creator must still be without a partner, so a third client cannot join a running
        // session; the port must be this proxy's own.
        if (creator.creating && !creator.partner && creator.cookie == a_command.cookie && a_command.port == port()) {
            creator.partner = a_client.socket;
            a_client.partner = creator.socket;
            ++m_relays;
            creator.socket->write(reply(kProxyReady));
            a_client.socket->write(reply(kProxyReady));
            return;
        }
    }
    // No waiting creator matched, so the joiner is turned away.
    a_client.socket->close();
}

void OftProxy::onGone(QTcpSocket* a_socket)
{
    for (int at = 0; at < m_clients.size(); ++at) {
        if (m_clients.at(at).socket != a_socket)
            continue;
        // Copied before the entry goes. The entry is removed first because disconnecting the
        // partner may call onGone again, which changes the list.
        QPointer<QTcpSocket> const partner = m_clients.at(at).partner;
        m_clients.removeAt(at);
        // Deferred, since this runs inside the socket's own signal.
        a_socket->deleteLater();
        if (partner)
            partner->disconnectFromHost();
        return;
    }
}

QByteArray OftProxy::reply(quint16 a_command, QByteArray const& a_payload)
{
    // The body without payload is 10 bytes, so a ready reply has length 10 and takes 12 bytes; a
    // relay reply adds 6, giving 16 and 18.
    QByteArray const body = proxyU16(kProxyVersion) + proxyU16(a_command) + proxyU32(0) + proxyU16(0) + a_payload;
    return proxyU16(quint16(body.size())) + body;
}

} // namespace sandbox::oftproxy
