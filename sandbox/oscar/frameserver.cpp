/*
 * Accepts TCP clients, greets them, cuts their bytes into frames and passes these to the onFrame
 * of a derived server. Bytes arrive in onReadyRead, which records each frame, looks up its fault
 * and calls handle; answers come back through sendSnac, send and write. The fault being handled
 * sits in m_active, where write finds it, so answers are delayed, split or prefixed without the
 * derived server knowing. A Client lives in m_clients from acceptance until its socket
 * disconnects, and references to it end there.
 */
#include "frameserver.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

namespace sandbox::oscar {

FrameServer::FrameServer(QObject* a_parent)
    : QObject(a_parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &FrameServer::onNewConnection);
}

bool FrameServer::listen(quint16 a_port)
{
    return listen(QHostAddress(QHostAddress::LocalHost), a_port);
}

bool FrameServer::listen(QHostAddress const& a_address, quint16 a_port)
{
    return m_server.listen(a_address, a_port);
}

QString FrameServer::address() const
{
    return QStringLiteral("%1:%2").arg(host()).arg(port());
}

QString FrameServer::host() const
{
    return m_server.serverAddress().toString();
}

void FrameServer::onNewConnection()
{
    // One newConnection signal may stand for several waiting sockets, so the queue is drained.
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        // Frames go out as they are written, as a chat server sends them.
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        Client& client = m_clients[socket];
        client.socket = socket;
        client.id = ++m_accepted;
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            auto const gone = m_clients.find(socket);
            if (gone != m_clients.end())
                onDisconnected(gone.value());
            // The entry goes after onDisconnected, which still needs it. The socket is deleted
            // later because this runs inside its own signal.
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
    // The state is tested first: handling a frame may close the socket and remove the entry client
    // refers to, and the reader must not be touched then.
    while (a_socket->state() == QAbstractSocket::ConnectedState && client.reader.next(&frame)) {
        ReceivedFrame received;
        received.connection = client.id;
        received.channel = frame.channel;
        received.sequence = frame.sequence;
        received.body = frame.body;
        bool const isSnac = frame.channel == 2 && readSnac(frame.body, &received.snac);
        // Recorded before the fault is chosen, so a frame that is ignored or answered by closing
        // still shows in received().
        m_received << received;
        Snac const* const snac = isSnac ? &received.snac : nullptr;
        if (!handle(client, frame, snac, faultFor(frame, snac)))
            return;
    }
}

bool FrameServer::handle(Client& a_client, Frame const& a_frame, Snac const* a_snac, Fault const& a_fault)
{
    switch (a_fault.kind) {
    case Fault::Close:
        close(a_client);
        return false;
    case Fault::Silent:
        return true;
    case Fault::ErrorReply:
        if (a_snac)
            sendSnac(a_client, { a_snac->family, 0x0001, 0, a_snac->requestId, u16(0x0001) });
        return true;
    default:
        break;
    }
    // Set just for the length of onFrame, so the fault shapes what is written meanwhile and later
    // answers go out plainly.
    m_active = a_fault;
    onFrame(a_client, a_frame, a_snac);
    m_active = Fault();
    if (a_fault.kind == Fault::CloseAfter) {
        close(a_client);
        return false;
    }
    return true;
}

Fault FrameServer::faultFor(Frame const& a_frame, Snac const* a_snac) const
{
    // A channel-2 frame that holds no SNAC looks for { 2, 0, 0 }, so a fault set for a particular
    // SNAC does not catch it.
    Trigger const trigger = a_snac ? Trigger::snac(a_snac->family, a_snac->subtype) : Trigger::frame(a_frame.channel);
    for (QPair<Trigger, Fault> const& fault : m_faults) {
        if (fault.first == trigger)
            return fault.second;
    }
    return Fault();
}

void FrameServer::setFault(Trigger const& a_trigger, Fault const& a_fault)
{
    for (QPair<Trigger, Fault>& fault : m_faults) {
        if (fault.first == a_trigger) {
            fault.second = a_fault;
            return;
        }
    }
    m_faults << qMakePair(a_trigger, a_fault);
}

QList<Snac> FrameServer::receivedSnacs(quint16 a_family) const
{
    QList<Snac> snacs;
    for (ReceivedFrame const& frame : m_received) {
        if (frame.channel == 2 && frame.snac.family == a_family)
            snacs << frame.snac;
    }
    return snacs;
}

void FrameServer::send(Client& a_client, quint8 a_channel, QByteArray const& a_body)
{
    Frame frame;
    frame.channel = a_channel;
    // Numbers start at 0 with the hello and wrap from 65535 to 0.
    frame.sequence = a_client.sequence++;
    frame.body = a_body;
    write(a_client.socket, frameBytes(frame));
}

void FrameServer::write(QTcpSocket* a_socket, QByteArray const& a_bytes)
{
    switch (m_active.kind) {
    case Fault::Garbage:
        a_socket->write(QByteArray(m_active.amount, '\0') + a_bytes);
        break;
    case Fault::Delay:
        // The socket may be gone when the timer fires, hence the guarded pointer.
        QTimer::singleShot(m_active.amount, a_socket, [socket = QPointer<QTcpSocket>(a_socket), a_bytes] {
            if (socket)
                socket->write(a_bytes);
        });
        break;
    case Fault::Pieces:
        // With amount 4, ten bytes go out as 4, 4 and 2. An amount below 1 counts as 1, or the
        // loop would not advance.
        for (int offset = 0; offset < a_bytes.size(); offset += qMax(1, m_active.amount)) {
            a_socket->write(a_bytes.mid(offset, qMax(1, m_active.amount)));
            a_socket->flush();
        }
        break;
    default:
        a_socket->write(a_bytes);
        break;
    }
}

void FrameServer::sendSnac(Client& a_client, Snac const& a_snac)
{
    send(a_client, 2, snacBytes(a_snac));
}

void FrameServer::close(Client& a_client)
{
    // Bytes already written are sent before the connection ends. With nothing pending,
    // disconnected can fire inside this call and remove a_client.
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
