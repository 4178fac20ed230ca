/*
 * Runs one direct file transfer from either end. The listening end holds each peer as a candidate
 * until its hello is checked and the recipient's acknowledgement has arrived, then moves one to
 * m_socket and answers its file requests with a chain of file handlers. The connecting end works
 * through the address list until a socket connects, then sends a hello and asks for files. On both
 * ends onNewPacket() passes what m_socket delivers to m_current, so a query has to be made current
 * before its answer can arrive.
 */
#include "mrimtransferconnection.h"

#include "mrimconstants.h"
#include "requests/getfilehandler.h"
#include "requests/mrimputfilerequest.h"
#include "requests/transfergetfilerequest.h"
#include "requests/transferhandshake.h"
#include <zyl/network/baserequest.h>
#include <zyl/network/check.h>
#include <zyl/network/timescale.h>

#include <QHostAddress>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>

namespace NZylNetwork::NMailRu {

namespace {

constexpr quint16 kLowestPort = 1;

// A literal IPv4 address with a port that a receiver may connect to.
bool usableAddress(QString const& a_host, QString const& a_port, bool a_loopbackAllowed, QHostAddress* a_address,
    quint16* a_portNumber)
{
    static QRegularExpression const dotted(QStringLiteral("^\\d{1,3}\\.\\d{1,3}\\.\\d{1,3}\\.\\d{1,3}$"));
    static QRegularExpression const digits(QStringLiteral("^\\d{1,5}$"));
    if (!dotted.match(a_host).hasMatch() || !digits.match(a_port).hasMatch())
        return false;
    QHostAddress const address(a_host);
    uint const port = a_port.toUInt();
    if (address.protocol() != QAbstractSocket::IPv4Protocol || port < kLowestPort || port > 0xFFFF)
        return false;
    quint32 const number = address.toIPv4Address();
    if (number == 0 || address == QHostAddress(QHostAddress::Broadcast) || address.isMulticast())
        return false;
    if (address.isLoopback() && !a_loopbackAllowed)
        return false;
    *a_address = address;
    *a_portNumber = quint16(port);
    return true;
}

} // namespace

CMrimTransferConnection::CMrimTransferConnection(CBaseRequest* a_request, QString const& a_uin)
    : QObject(a_request)
    , m_uin(a_uin)
{
    // A single-shot timer is no longer active when its timeout arrives, which onAttemptFailed()
    // relies on when it looks at both the timer and the sender.
    m_attemptTimer.setSingleShot(true);
    connect(&m_attemptTimer, &QTimer::timeout, this, &CMrimTransferConnection::onAttemptFailed);
}

CMrimTransferConnection::~CMrimTransferConnection()
{
    // The slots are cut off first, so that closing sockets can't call back into an object that is
    // being destroyed.
    for (Candidate const& candidate : m_candidates)
        QObject::disconnect(candidate.socket, nullptr, this, nullptr);
    if (!m_socket)
        return;
    QObject::disconnect(m_socket, nullptr, this, nullptr);
    if (m_socket->state() != QAbstractSocket::ConnectedState)
        return;
    // What is still queued for the peer goes out before the socket closes.
    QTcpSocket* const socket = m_socket;
    // Without a parent the socket outlives this object and can finish writing. It then deletes
    // itself, either once disconnected or when the timer aborts it because the peer doesn't take
    // the data. The timer has the socket as its context, so it can't fire on a deleted one.
    socket->setParent(nullptr);
    connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
    QTimer::singleShot(scaledInterval(kConnectTimeoutMs), socket, [socket] {
        socket->abort();
        socket->deleteLater();
    });
    socket->disconnectFromHost();
    // With nothing left to write the socket may be closed already; a second deleteLater() does no
    // harm.
    if (socket->state() == QAbstractSocket::UnconnectedState)
        socket->deleteLater();
}

int CMrimTransferConnection::state() const
{
    return m_state;
}

QTcpSocket* CMrimTransferConnection::socket() const
{
    return m_socket;
}

QStringList CMrimTransferConnection::hosts() const
{
    return m_hosts;
}

void CMrimTransferConnection::setState(int a_state)
{
    if (m_state == a_state)
        return;
    m_state = a_state;
    emit stateChanged();
}

void CMrimTransferConnection::listen(QHostAddress const& a_address)
{
    if (m_server)
        return;
    setState(Active);
    m_server = new QTcpServer(this);
    connect(m_server, &QTcpServer::newConnection, this, &CMrimTransferConnection::onNewConnection);
    // Port 0 lets the system pick a free port, so the address for hosts() is read back from the
    // server once it listens.
    if (m_server->listen(a_address, 0)) {
        m_hosts << QStringLiteral("%1:%2").arg(m_server->serverAddress().toString()).arg(m_server->serverPort());
        return;
    }
    qCDebug(networkLog).noquote() << "[MAILRU_TRANSFER]\tCannot listen:" << m_server->errorString();
    // ListenFailed lasts only for the stateChanged() signal: a directly connected slot reads it
    // from state(), but after listen() returns the state is Idle.
    setState(ListenFailed);
    setState(Idle);
}

void CMrimTransferConnection::open(QStringList const& a_hosts, bool a_loopbackAllowed)
{
    m_hosts = a_hosts;
    m_loopbackAllowed = a_loopbackAllowed;
    tryConnect();
}

void CMrimTransferConnection::tryConnect()
{
    // Stopped before the old attempt is aborted below, so that signals from that abort aren't
    // counted as another failure.
    m_attemptTimer.stop();
    if (!m_socket) {
        m_socket = new QTcpSocket(this);
        watch(m_socket);
        connect(m_socket, &QAbstractSocket::errorOccurred, this, &CMrimTransferConnection::onAttemptFailed);
    }
    while (!m_hosts.isEmpty()) {
        QString const entry = m_hosts.takeFirst();
        setState(Active);
        QStringList const parts = entry.split(QLatin1Char(':'), Qt::KeepEmptyParts);
        QHostAddress address;
        quint16 port = 0;
        if (parts.size() != 2 || !usableAddress(parts.at(0), parts.at(1), m_loopbackAllowed, &address, &port)) {
            qCDebug(networkLog).noquote() << "[MAILRU_TRANSFER]\tAddress not tried:" << entry;
            continue;
        }
        qCDebug(networkLog).noquote() << "[MAILRU_TRANSFER]\tConnecting to:" << entry;
        m_socket->abort();
        m_socket->connectToHost(address, port);
        m_attemptTimer.start(scaledInterval(kConnectTimeoutMs));
        return;
    }
    qCDebug(networkLog).noquote() << "[MAILRU_TRANSFER]\tNo address left to connect to";
    emit failed();
}

void CMrimTransferConnection::onAttemptFailed()
{
    // One attempt can end in both an error and a timeout. Whichever comes first stops the timer or
    // finds it run out, and a later socket error sees it inactive and is ignored. Errors after a
    // successful connect are left to onStateChanged().
    if (m_wasConnected || (!m_attemptTimer.isActive() && sender() != &m_attemptTimer))
        return;
    if (sender() == &m_attemptTimer)
        qCDebug(networkLog).noquote() << "[MAILRU_TRANSFER]\tNo answer in time";
    else
        qCDebug(networkLog).noquote() << "[MAILRU_TRANSFER]\tThe attempt failed:"
                                      << (m_socket ? m_socket->errorString() : QString());
    m_attemptTimer.stop();
    // From the event loop: the socket is still inside its own signal.
    QMetaObject::invokeMethod(this, &CMrimTransferConnection::tryConnect, Qt::QueuedConnection);
}

void CMrimTransferConnection::watch(QTcpSocket* a_socket)
{
    // Used for the connecting side's socket only. An accepted peer gets readyRead on arrival and
    // stateChanged when it is served.
    connect(a_socket, &QAbstractSocket::stateChanged, this, &CMrimTransferConnection::onStateChanged);
    connect(a_socket, &QIODevice::readyRead, this, &CMrimTransferConnection::onNewPacket);
}

void CMrimTransferConnection::onStateChanged()
{
    if (!m_socket || sender() != m_socket)
        return;
    QAbstractSocket::SocketState const socketState = m_socket->state();
    qCDebug(networkLog).noquote() << "[MAILRU_TRANSFER]\tSocket state changed:" << socketState;
    // m_wasConnected makes each signal come once per connection. A close passes through
    // ClosingState and then UnconnectedState; the first clears the flag, so the second emits
    // nothing. A failed attempt never set it and gives no disconnected().
    if (socketState == QAbstractSocket::ConnectedState && !m_wasConnected) {
        m_attemptTimer.stop();
        m_wasConnected = true;
        setState(Active);
        emit connected();
    } else if (m_wasConnected
        && (socketState == QAbstractSocket::ClosingState || socketState == QAbstractSocket::UnconnectedState)) {
        m_wasConnected = false;
        setState(Idle);
        emit disconnected();
    }
}

void CMrimTransferConnection::onNewPacket()
{
    auto* const source = qobject_cast<QTcpSocket*>(sender());
    if (!source)
        return;
    // The packet lives on the stack, so the pointer given to a handler is good only during
    // onResponse().
    TransferPacket packet;
    CMrimTransferParser reader(&packet);
    try {
        reader.parse(source);
        if (source == m_socket) {
            if (m_current)
                m_current->onResponse(&packet);
        } else if (int const index = candidateOf(source); index >= 0) {
            Candidate const& candidate = m_candidates.at(index);
            if (candidate.greeted) {
                // A peer speaks only after our hello.
                qCDebug(networkLog).noquote() << "[MAILRU_TRANSFER]\tA held peer spoke out of turn";
                dropCandidate(source);
            } else if (CCheckUserHandler* const check = candidate.check) {
                // The check may end inside this call, and its slots may then remove the candidate
                // from the list. The reference above must not be used afterwards.
                check->onResponse(&packet);
            }
        }
    } catch (CProtocolException const&) {
        // The negated literal is false, so the check fails and carries the text. The exception has
        // to stop here, because Qt doesn't support exceptions leaving a slot.
        ZYL_NETWORK_CHECK(!"a peer read could not be handled");
    }
}

void CMrimTransferConnection::onNewConnection()
{
    qCDebug(networkLog).noquote() << "[MAILRU_TRANSFER]\tNew connection detected";
    // One newConnection signal may stand for several waiting peers, so the queue is emptied.
    while (QTcpSocket* const peer = m_server ? m_server->nextPendingConnection() : nullptr) {
        if (m_socket) {
            qCDebug(networkLog).noquote() << "[MAILRU_TRANSFER]\tA further peer is turned away";
            peer->abort();
            peer->deleteLater();
            continue;
        }
        // The one turned away may be the recipient, whose hello another
        // may then say for it, before or after its acknowledgement.
        if (m_candidates.size() >= kMaxWaitingPeers) {
            // With eight peers held, the ninth ends the transfer for all of them; contest() leaves
            // nothing in the queue, hence the return.
            qCDebug(networkLog).noquote() << "[MAILRU_TRANSFER]\tToo many peers wait: one more is turned away";
            peer->abort();
            peer->deleteLater();
            contest();
            return;
        }
        peer->setParent(this);
        connect(peer, &QIODevice::readyRead, this, &CMrimTransferConnection::onNewPacket);
        connect(peer, &QAbstractSocket::disconnected, this, [this, peer] { dropCandidate(peer); });
        // The wait counts from arrival and goes on while a greeted peer is held, so a late
        // acknowledgement can cost that peer its place. A peer that is being served has left the
        // list, and the lookup lets it be.
        QTimer::singleShot(scaledInterval(kPeerWaitMs), peer, [this, peer] {
            if (candidateOf(peer) < 0)
                return;
            qCDebug(networkLog).noquote() << "[MAILRU_TRANSFER]\tA peer waited too long";
            dropCandidate(peer);
        });
        // Each peer has its own check, so the result slots can find the peer from sender() through
        // candidateOf().
        auto* const check = new CCheckUserHandler(this, m_uin);
        ZYL_NETWORK_CHECK(check->addCallback(this, SLOT(onValidUser())));
        ZYL_NETWORK_CHECK(check->addErrback(this, SLOT(onUserRefused())));
        m_candidates.append(Candidate { peer, check, false, {} });
    }
}

int CMrimTransferConnection::candidateOf(QTcpSocket const* a_socket) const
{
    for (int index = 0; index < m_candidates.size(); ++index) {
        if (m_candidates.at(index).socket == a_socket)
            return index;
    }
    return -1;
}

int CMrimTransferConnection::candidateOf(CCheckUserHandler const* a_check) const
{
    for (int index = 0; index < m_candidates.size(); ++index) {
        // The null test matters: a candidate whose check is gone holds a null QPointer, which
        // would otherwise match a failed cast.
        if (a_check && m_candidates.at(index).check == a_check)
            return index;
    }
    return -1;
}

// The uin in a hello is no secret: the recipient is the peer that says it
// once the recipient's acknowledgement has come through the server.
void CMrimTransferConnection::onValidUser()
{
    auto const* const check = qobject_cast<CCheckUserHandler*>(sender());
    int const index = candidateOf(check);
    if (index < 0 || m_socket)
        return;
    // Bytes that came in behind the hello are already read from the socket; they are kept here for
    // the file handler that serve() installs.
    m_candidates[index].rest = check->rest();
    if (!m_servingAllowed) {
        qCDebug(networkLog).noquote() << "[MAILRU_TRANSFER]\tUser valid. Held until the acknowledgement";
        m_candidates[index].greeted = true;
        return;
    }
    serveIfAlone(index);
}

// Any peer may say the recipient's hello, and nothing tells the recipient
// from another that said it too: with more than one, none is served.
void CMrimTransferConnection::allowServing()
{
    if (m_servingAllowed)
        return;
    m_servingAllowed = true;
    qCDebug(networkLog).noquote() << "[MAILRU_TRANSFER]\tThe recipient acknowledged";
    QList<int> greeted;
    for (int index = 0; index < m_candidates.size(); ++index) {
        if (m_candidates.at(index).greeted)
            greeted << index;
    }
    if (greeted.size() == 1) {
        serveIfAlone(greeted.first());
        return;
    }
    // No hello has been accepted yet, so the listener stays open. The next valid hello goes from
    // onValidUser() straight to serveIfAlone().
    if (greeted.isEmpty())
        return;
    qCDebug(networkLog).noquote() << "[MAILRU_TRANSFER]\t" << greeted.size()
                                  << "peers said the recipient's hello; none is served";
    contest();
}

// The recipient's own connection may still be silent, its hello late on the
// way: a greeted peer is served only when no other connection is held.
void CMrimTransferConnection::serveIfAlone(int a_index)
{
    if (m_candidates.size() == 1) {
        serve(a_index);
        return;
    }
    qCDebug(networkLog).noquote() << "[MAILRU_TRANSFER]\t" << m_candidates.size()
                                  << "peers are held at the recipient's hello; none is served";
    contest();
}

void CMrimTransferConnection::contest()
{
    // Closed first, so that nobody new arrives while the held peers are cut. The signal comes
    // last, when the candidate list is empty.
    m_server->close();
    while (QTcpSocket* const peer = m_server->nextPendingConnection()) {
        peer->abort();
        peer->deleteLater();
    }
    while (!m_candidates.isEmpty())
        dropCandidate(m_candidates.first().socket);
    emit contested();
}

void CMrimTransferConnection::serve(int a_index)
{
    qCDebug(networkLog).noquote() << "[MAILRU_TRANSFER]\tUser valid. Sending hello";
    // Taken out of the list before the rest is dropped, so the loop below can't cut the chosen
    // peer. Its disconnected handler goes too, since that would treat the served socket as a
    // candidate.
    Candidate const chosen = m_candidates.takeAt(a_index);
    QObject::disconnect(chosen.socket, &QAbstractSocket::disconnected, this, nullptr);
    while (!m_candidates.isEmpty())
        dropCandidate(m_candidates.first().socket);
    // The peer is known now: nobody else gets in.
    m_server->close();
    m_socket = chosen.socket;
    connect(m_socket, &QAbstractSocket::stateChanged, this, &CMrimTransferConnection::onStateChanged);
    // The peer connected before stateChanged was hooked up, so the flag is set by hand; without it
    // onStateChanged() would not report the peer's later departure.
    m_wasConnected = m_socket->state() == QAbstractSocket::ConnectedState;
    installFileServer(chosen.rest);
    if (m_wasConnected)
        emit newUser(m_uin);
    else
        emit disconnected();
}

void CMrimTransferConnection::onUserRefused()
{
    int const index = candidateOf(qobject_cast<CCheckUserHandler*>(sender()));
    if (index < 0)
        return;
    // Only this peer is cut. The listener and the other candidates stay, so a wrong hello doesn't
    // end the transfer.
    qCDebug(networkLog).noquote() << "[MAILRU_TRANSFER]\tHello refused; waiting for the peer";
    dropCandidate(m_candidates.at(index).socket);
}

void CMrimTransferConnection::dropCandidate(QTcpSocket* a_socket)
{
    int const index = candidateOf(a_socket);
    // Removed from the list before the abort, so that no slot finds a half-dropped candidate. The
    // check is deleted later, not at once, because this can run inside one of its own calls.
    QPointer<CCheckUserHandler> const check = index >= 0 ? m_candidates.takeAt(index).check : nullptr;
    if (check && !check->hasEnded())
        check->deleteLater();
    // Must come before abort(), whose disconnected signal would otherwise run the handler that
    // calls this method again.
    QObject::disconnect(a_socket, nullptr, this, nullptr);
    a_socket->abort();
    a_socket->deleteLater();
}

void CMrimTransferConnection::installFileServer(QByteArray const& a_pending)
{
    auto* const server = new CGetFileHandler(this);
    connect(server, &CGetFileHandler::fileRequested, this, &CMrimTransferConnection::onFileRequested);
    connect(server, &CMrimTransferQuery::progress, this, &CMrimTransferConnection::progress);
    ZYL_NETWORK_CHECK(server->addCallback(this, SLOT(onFileTransfered())));
    ZYL_NETWORK_CHECK(server->addErrback(this, SLOT(onTransferFailed())));
    // Current, with its signals connected, before feed(), so that a request already in the
    // leftover bytes finds everything in place. Those bytes won't raise readyRead again.
    m_current = server;
    server->feed(a_pending);
}

void CMrimTransferConnection::onFileRequested(QString const& a_name)
{
    auto* const server = qobject_cast<CGetFileHandler*>(sender());
    if (!server)
        return;
    qCDebug(networkLog).noquote() << "[MAILRU_TRANSFER]\tRequested file:" << a_name;
    // The peer sends only a name; the path and size come from the request that owns this
    // connection. If the parent is not a CPutFileRequest, the handler gets an empty path and size
    // 0.
    auto const* const request = qobject_cast<CPutFileRequest*>(parent());
    QString const path = request ? request->filePath(a_name) : QString();
    qCDebug(networkLog).noquote() << "[MAILRU_TRANSFER]\t\tFull path to file:" << path;
    server->setFile(path, request ? request->offeredSize(a_name) : 0);
    qCDebug(networkLog).noquote() << "[MAILRU_TRANSFER]\t\tStarting transfer:" << path;
    server->launch();
}

void CMrimTransferConnection::onFileTransfered()
{
    auto* const server = qobject_cast<CGetFileHandler*>(sender());
    if (!server)
        return;
    qCDebug(networkLog).noquote() << "[MAILRU_TRANSFER]\tFile transfered successfully. Waiting new requests.";
    // A handler serves one file, so a new one takes over with the bytes left behind the finished
    // request. It is in place before served() is emitted, and the finished handler is still read
    // for the name.
    installFileServer(server->rest());
    emit served(server->requestedName());
}

void CMrimTransferConnection::onTransferFailed()
{
    qCDebug(networkLog).noquote() << "[MAILRU_TRANSFER]\tTransfer failed";
    // Aborting a connected socket runs onStateChanged() at once, so disconnected() is emitted
    // before failed().
    if (m_socket)
        m_socket->abort();
    emit failed();
}

void CMrimTransferConnection::sendHello(QString const& a_uin)
{
    qCDebug(networkLog).noquote() << "[MAILRU_TRANSFER]\tSendin hello from" << a_uin;
    auto* const hello = new CTransferHelloRequest(this, a_uin);
    ZYL_NETWORK_CHECK(hello->addCallback(this, SLOT(onReady())));
    ZYL_NETWORK_CHECK(hello->addErrback(this, SLOT(onHandshakeFailed())));
    // A query that is already current keeps receiving the reads; the hello takes the place only
    // when it is free.
    if (!m_current)
        m_current = hello;
    hello->launch();
}

void CMrimTransferConnection::requestFile(QString const& a_entry, QString const& a_storagePath)
{
    auto* const receipt = new CTransferGetFileRequest(this);
    receipt->setFileName(a_entry);
    receipt->setStoragePath(a_storagePath);
    ZYL_NETWORK_CHECK(receipt->addCallback(this, SLOT(onReady())));
    ZYL_NETWORK_CHECK(receipt->addErrback(this, SLOT(onReceiveFailed())));
    connect(receipt, &CMrimTransferQuery::progress, this, &CMrimTransferConnection::progress);
    // Replaces the hello or the previous receipt as the receiver of reads, before the request goes
    // out. The next file should wait for ready().
    m_current = receipt;
    receipt->launch();
}

void CMrimTransferConnection::cancel()
{
    // The receipt is discarded while it is still current. The socket is then detached before the
    // abort, so the cut raises no disconnected() here.
    if (auto* const receipt = qobject_cast<CTransferGetFileRequest*>(m_current.data()))
        receipt->discard();
    if (m_socket) {
        QObject::disconnect(m_socket, nullptr, this, nullptr);
        m_socket->abort();
    }
}

void CMrimTransferConnection::onReady()
{
    // Reached from an accepted hello and from a completed file alike: in both cases the next file
    // can be requested.
    emit ready();
}

void CMrimTransferConnection::onHandshakeFailed()
{
    emit failed();
}

void CMrimTransferConnection::onReceiveFailed()
{
    auto const* const receipt = qobject_cast<CTransferGetFileRequest*>(sender());
    // A failed file need not end the transfer: if the receipt is not out of step, ready() lets the
    // next file be requested over the same connection. Otherwise the connection is cut and
    // failed() follows.
    if (!receipt || !receipt->isOutOfStep()) {
        emit ready();
        return;
    }
    if (m_socket)
        m_socket->abort();
    emit failed();
}

} // namespace NZylNetwork::NMailRu
