/*
 * Acts as an instant-messaging server for many loopback clients, each kept as an entry of
 * m_clients and known by its index. onReadyRead() cuts a client's bytes into packets, records each
 * and passes it to handle(), which plays a scripted fault or answer, or else lets serve() reply
 * from m_world. Sign-on, status changes and lost connections all update the client's entry first
 * and then call announce(), which tells the signed-on users who list that address. Entries stay in
 * m_clients after a disconnect, so an index keeps its meaning as long as the object lives.
 */
#include "mrimstandin.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <utility>

namespace NSandbox::NMrim {

namespace {

constexpr char kGarbageByte = '\xAB';

constexpr quint32 kHello = 0x1001;
constexpr quint32 kHelloAck = 0x1002;
constexpr quint32 kLoginAck = 0x1004;
constexpr quint32 kLoginReject = 0x1005;
constexpr quint32 kUserStatus = 0x100F;
constexpr quint32 kLogout = 0x1013;
constexpr quint32 kChangeStatus = 0x1022;
constexpr quint32 kContactList = 0x1037;
constexpr quint32 kLogin = 0x1038;
constexpr quint32 kMessage = 0x1008;
constexpr quint32 kAddEntry = 0x1019;
constexpr quint32 kModifyEntry = 0x101B;
constexpr quint32 kDeleteOffline = 0x101E;
constexpr quint32 kGetMailKey = 0x1024;
constexpr quint32 kSearch = 0x1029;
constexpr quint32 kFileOffer = 0x1026;
constexpr quint32 kFileAck = 0x1027;

constexpr quint32 kListFollows = 0;
constexpr quint32 kRemovedBit = 0x1;
constexpr quint32 kGroupBit = 0x2;
constexpr int kGroupShift = 24;
constexpr quint32 kLoggedInElsewhere = 0x10;
constexpr char kClientText[] = "client=\"standin\" version=\"1.0\"";
// Online, as the file bots are.
constexpr quint32 kBotStatus = 1;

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

void CMrimStandIn::stop()
{
    // Ends the listening only; accepted sockets live on without it and have to be closed
    // separately. m_clients and m_world are left as they are, so a restarted server numbers new
    // connections after the old ones.
    m_server.close();
    closeConnections();
}

quint16 CMrimStandIn::port() const
{
    return m_server.serverPort();
}

QString CMrimStandIn::address() const
{
    return QStringLiteral("127.0.0.1:%1").arg(port());
}

void CMrimStandIn::setWorld(MrimWorld a_world)
{
    m_world = std::move(a_world);
}

MrimWorld& CMrimStandIn::world()
{
    return m_world;
}

void CMrimStandIn::setUserInfoTrailingField(bool a_trailing)
{
    m_userInfoTrailingField = a_trailing;
}

void CMrimStandIn::setSilent(bool a_silent)
{
    m_silent = a_silent;
}

void CMrimStandIn::setRejectReason(QByteArray const& a_reason)
{
    m_rejectReason = a_reason;
}

void CMrimStandIn::answer(quint32 a_command, QList<Reply> a_replies)
{
    // A second script for the same command replaces the first. An empty list counts as a script
    // too: handle() then sends nothing, instead of falling back to serve().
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

void CMrimStandIn::push(int a_connection, quint32 a_msg, QByteArray const& a_body)
{
    if (a_connection >= 0 && a_connection < m_clients.size())
        m_clients.at(a_connection).socket->write(packet(0, a_msg, a_body));
}

void CMrimStandIn::closeConnections()
{
    for (Client const& client : m_clients)
        client.socket->disconnectFromHost();
}

int CMrimStandIn::connectionCount() const
{
    // Closed connections count as well, since their entries remain.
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
        // The index is taken before the append, so it names the new entry. The handlers capture it
        // rather than a pointer, because a growing list may move its entries.
        int const index = m_clients.size();
        Client client;
        client.socket = socket;
        m_clients.append(client);
        // The flag matters at the moment of accepting: turning it on later does not silence
        // connections that already have this handler.
        if (!m_silent)
            connect(socket, &QTcpSocket::readyRead, this, [this, index] { onReadyRead(index); });
        connect(socket, &QTcpSocket::disconnected, this, [this, index] { onDisconnected(index); });
    }
}

void CMrimStandIn::onReadyRead(int a_index)
{
    Client& client = m_clients[a_index];
    client.pending += client.socket->readAll();
    WirePacket next;
    // One read may complete several packets, which are handled in order, while an incomplete rest
    // waits in pending. The entry is looked up anew each round, as slots and handlers run in
    // between and the list may change under a kept reference.
    while (takePacket(m_clients[a_index].pending, next)) {
        // Recorded before the signal, so that a slot calling received() already finds the packet
        // there.
        m_clients[a_index].received.append(next);
        emit packetReceived(a_index, next.msg);
        handle(a_index, next);
    }
}

void CMrimStandIn::handle(int a_index, WirePacket const& a_packet)
{
    QTcpSocket* const socket = m_clients.at(a_index).socket;
    QByteArray answer;
    // Without a script the list is empty and so is the answer. Delay and Pieces therefore have
    // something to send only when answer() was called for the same command.
    for (Reply const& reply : m_answers.value(a_packet.msg))
        answer += packet(a_packet.seq, reply.msg, reply.body);
    auto const fault = m_faults.constFind(a_packet.msg);
    // A fault takes precedence over the server's own behaviour: while one is set, serve() does not
    // run for the command, so a login with a fault signs nobody on.
    if (fault == m_faults.constEnd()) {
        if (m_answers.contains(a_packet.msg))
            send(socket, answer, 0);
        else
            serve(a_index, a_packet);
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
    // A size of 0 or less means no splitting, which is how ordinary answers pass through. Ten
    // bytes in pieces of 4 go out as 4, 4 and 2, the last one through this branch.
    if (a_pieceSize <= 0 || a_bytes.size() <= a_pieceSize) {
        a_socket->write(a_bytes);
        return;
    }
    a_socket->write(a_bytes.left(a_pieceSize));
    // Hands the piece to the system now; otherwise it could stay in Qt's buffer and leave together
    // with the next one. The 1 ms timer returns to the event loop between pieces.
    a_socket->flush();
    QPointer<QTcpSocket> const target = a_socket;
    QByteArray const rest = a_bytes.mid(a_pieceSize);
    QTimer::singleShot(1, this, [this, target, rest, a_pieceSize] {
        if (target)
            send(target, rest, a_pieceSize);
    });
}

void CMrimStandIn::serve(int a_index, WirePacket const& a_packet)
{
    switch (a_packet.msg) {
    case kHello:
        m_clients.at(a_index).socket->write(packet(a_packet.seq, kHelloAck, ul(m_world.pingPeriod)));
        break;
    case kLogin:
        // Each skipped login uses up one of the count and gets neither an acknowledgement nor a
        // rejection; the client stays signed off.
        if (m_loginsUnanswered > 0)
            --m_loginsUnanswered;
        else
            signOn(a_index, a_packet);
        break;
    case kChangeStatus:
        changeStatus(a_index, a_packet);
        break;
    case kMessage:
        relayMessage(a_index, a_packet);
        break;
    case kAddEntry:
        addEntry(a_index, a_packet);
        break;
    case kModifyEntry:
        modifyEntry(a_index, a_packet);
        break;
    case kDeleteOffline:
        forgetOffline(a_packet);
        break;
    case kSearch:
        search(a_index, a_packet);
        break;
    case kGetMailKey:
        sendMailKey(a_index, a_packet);
        break;
    case kFileOffer:
    case kFileAck:
        relayTransfer(a_index, a_packet);
        break;
    default:
        break;
    }
}

void CMrimStandIn::signOn(int a_index, WirePacket const& a_packet)
{
    WireReader reader(a_packet.body);
    QByteArray login;
    QByteArray password;
    quint32 status = 0;
    bool const read = reader.lps(login) && reader.lps(password) && reader.ul(status);
    QString const address = QString::fromLatin1(login);
    MrimUser const* const user = read ? m_world.user(address) : nullptr;
    QTcpSocket* const socket = m_clients.at(a_index).socket;
    // A body cut short, an unknown address, an echo bot's address and a wrong password all end in
    // the same rejection. The password is compared in its encoded form, as bytes.
    if (!user || user->echo || encoded(user->password, false) != password) {
        socket->write(packet(a_packet.seq, kLoginReject, lps(m_rejectReason)));
        return;
    }
    for (Client& older : m_clients) {
        if (older.signedOn && older.address == address) {
            // Cleared before the socket closes, so that onDisconnected() returns early and
            // contacts are not told that the user went offline while the new connection takes
            // over.
            older.signedOn = false;
            older.socket->write(packet(0, kLogout, ul(kLoggedInElsewhere)));
            older.socket->disconnectFromHost();
        }
    }
    Client& client = m_clients[a_index];
    client.address = address;
    client.signedOn = true;
    client.status = status;
    // The login body is read for a plain status only, so extended status texts from an earlier
    // sign-on must not linger; changeStatus() fills them again.
    client.xStatusId.clear();
    client.xStatusTitle.clear();
    client.xStatusDescription.clear();
    socket->write(packet(a_packet.seq, kLoginAck, {}));
    if (m_userInfoTrailingField)
        sendUserInfo(a_index);
    // The list follows the acknowledgement and comes before kept messages and mailbox news, so the
    // client knows its contacts by then. It already holds the presence of others; announce()
    // covers the other direction.
    socket->write(packet(0, kContactList, contactListBody(address)));
    announce(a_index);
    sendKeptMessages(a_index);
    sendMailboxStatus(a_index);
}

void CMrimStandIn::changeStatus(int a_index, WirePacket const& a_packet)
{
    Client& client = m_clients[a_index];
    WireReader reader(a_packet.body);
    // Fields are read into a copy, so a body that ends early leaves the stored presence untouched
    // instead of half changed. Packets from a client that has not signed on are ignored.
    Client changed = client;
    if (!client.signedOn
        || !(reader.ul(changed.status) && reader.lps(changed.xStatusId) && reader.lps(changed.xStatusTitle)
            && reader.lps(changed.xStatusDescription)))
        return;
    client = changed;
    announce(a_index);
}

void CMrimStandIn::onDisconnected(int a_index)
{
    Client& client = m_clients[a_index];
    if (!client.signedOn)
        return;
    // The flag and the texts are reset before announce(), which builds the packet from this entry.
    // The address stays, because watchers are matched by it and it goes into the packet.
    client.signedOn = false;
    client.status = 0;
    client.xStatusId.clear();
    client.xStatusTitle.clear();
    client.xStatusDescription.clear();
    announce(a_index);
}

void CMrimStandIn::announce(int a_index)
{
    Client const& changed = m_clients.at(a_index);
    QByteArray const body = statusBody(changed);
    for (Client const& watcher : m_clients) {
        // Watchers are found through their own lists: whether the changed user lists them in
        // return plays no part. A signed-on address that is no longer in the world is skipped.
        MrimUser const* const user = watcher.signedOn ? m_world.user(watcher.address) : nullptr;
        if (!user || watcher.socket == changed.socket)
            continue;
        for (MrimContact const& contact : user->contacts) {
            if (!contact.removed && contact.address == changed.address) {
                watcher.socket->write(packet(0, kUserStatus, body));
                // One notice per watcher is enough, even if the list holds the address twice.
                break;
            }
        }
    }
}

QByteArray CMrimStandIn::statusBody(Client const& a_client) const
{
    return ul(a_client.status) + lps(a_client.xStatusId) + lps(a_client.xStatusTitle) + lps(a_client.xStatusDescription)
        + lps(a_client.address.toLatin1()) + ul(0) + lps(QByteArray(kClientText));
}

CMrimStandIn::Client const* CMrimStandIn::onlineClient(QString const& a_address) const
{
    for (Client const& client : m_clients) {
        // The result points into m_clients, so it must not be kept across anything that adds a
        // connection.
        if (client.signedOn && client.address == a_address)
            return &client;
    }
    return nullptr;
}

MrimUser* CMrimStandIn::knownUser(QString const& a_address)
{
    for (MrimUser& candidate : m_world.users) {
        // Gives write access to the user inside m_world; the pointer holds until the list of users
        // changes.
        if (candidate.address == a_address)
            return &candidate;
    }
    return nullptr;
}

void CMrimStandIn::setCraftedList(QString const& a_groupMask, quint32 a_groups)
{
    m_craftedGroupMask = a_groupMask;
    m_craftedGroups = a_groups;
}

QByteArray CMrimStandIn::contactListBody(QString const& a_address) const
{
    // Checked first, so a crafted list replaces that of any address, known or not. One record is
    // built and repeated, with the count in front matching the number of copies.
    if (m_craftedGroups > 0) {
        QByteArray const group = record(m_craftedGroupMask, {});
        return ul(kListFollows) + ul(m_craftedGroups) + lps(m_craftedGroupMask.toLatin1())
            + lps(m_world.contactMask.toLatin1()) + group.repeated(int(m_craftedGroups));
    }
    MrimUser const* const user = m_world.user(a_address);
    // A single non-zero number in place of kListFollows tells that no list comes after it.
    if (!user)
        return ul(1);
    QByteArray body = ul(kListFollows) + ul(quint32(user->groups.size())) + lps(m_world.groupMask.toLatin1())
        + lps(m_world.contactMask.toLatin1());
    for (int number = 0; number < user->groups.size(); ++number) {
        // A removed group is still sent, only marked, because contacts refer to groups by position
        // and leaving one out would shift those behind it. Removed group 2 gets (2 << 24) | 2 | 1
        // = 0x02000003.
        quint32 const removed = user->removedGroups.contains(quint32(number)) ? kRemovedBit : 0;
        body += record(m_world.groupMask,
            { { (quint32(number) << kGroupShift) | kGroupBit | removed, {} },
                { 0, encoded(user->groups.at(number), true) } });
    }
    for (MrimContact const& contact : user->contacts) {
        Client const offline {};
        // A file bot needs no sign-on: it is always there.
        Client alwaysThere {};
        alwaysThere.status = kBotStatus;
        MrimUser const* const known = m_world.user(contact.address);
        // An address counts as a file bot when its user has files, and is then shown online
        // without any connection. For others, presence comes from a signed-on client.
        bool const bot = known && !known->files.isEmpty();
        Client const* const online = bot ? &alwaysThere : onlineClient(contact.address);
        // A default entry has status 0 and empty texts, so an offline contact takes the same path
        // as an online one.
        Client const& presence = online ? *online : offline;
        // Contacts carry no group bit: one in group 2 gets 0x02000000, or 0x02000001 once removed.
        quint32 const flags = (contact.group << kGroupShift) | (contact.removed ? kRemovedBit : 0);
        // Values are given by position, each pair filling in a number or a text. The empty pairs
        // hold the places of unused fields, so dropping one would shift all that follow.
        body += record(m_world.contactMask,
            { { flags, {} }, { contact.group, {} }, { 0, contact.address.toLatin1() },
                { 0, encoded(contact.nickname, true) }, { 0, {} }, { presence.status, {} }, { 0, {} },
                { 0, presence.xStatusId }, { 0, presence.xStatusTitle }, { 0, presence.xStatusDescription }, { 0, {} },
                { 0, online ? QByteArray(kClientText) : QByteArray() } });
    }
    return body;
}

} // namespace NSandbox::NMrim
