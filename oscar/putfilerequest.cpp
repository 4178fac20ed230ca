#include "putfilerequest.h"

#include "fileconnection.h"
#include "oscarconnection.h"
#include "requests/setuptransferrequest.h"
#include <zyl/network/check.h>
#include <zyl/network/timescale.h>
#include <zyl/protocol/protocolproperties.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>
#include <QTcpSocket>

namespace NZylNetwork::NOscar {

namespace {

constexpr qint64 kPutBlockSize = 4096;
constexpr unsigned short kRendezvousAccept = 2;

} // namespace

CPutFileRequest::CPutFileRequest(QString const& a_uin, COscarConnection* a_session)
    : CFileTransferRequest(a_session, OutgoingFiles, a_uin)
{
    m_offerTimer.setSingleShot(true);
    connect(&m_offerTimer, &QTimer::timeout, this, &CPutFileRequest::onOfferTimeout);
    m_answerTimer.setSingleShot(true);
    connect(&m_answerTimer, &QTimer::timeout, this, &CPutFileRequest::onAnswerTimeout);
    connect(this, &CFileTransferRequest::failed, this, &CPutFileRequest::closeListener);
    connect(this, &CBaseRequest::complete, this, &CPutFileRequest::closeListener);
}

void CPutFileRequest::onAccepted(QString const& a_folder)
{
    if (isAccepted())
        return;
    CFileTransferRequest::onAccepted(a_folder);
    ZYL_NETWORK_CHECK(!m_pServer);
    delete m_pServer;
    m_pServer = new QTcpServer(this);
    connect(m_pServer, &QTcpServer::newConnection, this, &CPutFileRequest::onNewConnection);
    COscarConnection* const owner = session();
    OscarSocket const* const server = owner ? owner->socket() : nullptr;
    if (!owner || !server) {
        // Offline: there is nothing to offer.
        qCDebug(networkLog) << "[OSCAR_TRANSFER]\tFiles cannot be sent while offline";
        fail();
        release();
        return;
    }
    if (!m_pServer->listen(server->localAddress())) {
        ZYL_NETWORK_CHECK(false);
        delete m_pServer;
        m_pServer = nullptr;
        // Offered all the same, so that the user learns it failed.
        setCookie(owner->nextTransferCookie());
        owner->onFileTransfer(this);
        fail();
        return;
    }
    m_offeredNames = m_files;
    m_offeredPaths = m_pendingPaths;
    createRequest();
    unsigned int const address = m_pServer->serverAddress().toIPv4Address();
    m_pRequest->setExternalIp(address);
    m_pRequest->setInternalIp(address);
    m_pRequest->setPort(m_pServer->serverPort());
    m_pRequest->setFiles(m_files);
    m_pRequest->setTransferSize(transferSize());
    m_pRequest->setUin(recipient());
    setCookie(m_pRequest->cookie());
    // Known now, connections from elsewhere are refused as they come.
    m_recipientAddress = owner->contactAddress(recipient());
    owner->onFileTransfer(this);
    m_offerTimer.start(scaledInterval(kOfferWaitMs));
    if (m_pRequest)
        m_pRequest->request();
}

// The recipient's acceptance is kept here: the rendezvous query stays for
// a proxy proposal that may follow.
void CPutFileRequest::onResponse(OscarPacket* a_packet)
{
    if (a_packet->contains(NValues::RendezvousType)
        && a_packet->value<unsigned short>(NValues::RendezvousType) == kRendezvousAccept) {
        onRecipientAccepted(*a_packet);
        return;
    }
    CFileTransferRequest::onResponse(a_packet);
}

// Once: a recipient that joins a relay accepts again.
void CPutFileRequest::onRecipientAccepted(OscarPacket const& a_packet)
{
    if (m_recipientAccepted)
        return;
    // The recipient connected before it accepted: its connection, which
    // the event loop may not have taken yet, counts.
    if (m_pServer && m_pServer->isListening())
        m_pServer->waitForNewConnection(0);
    m_recipientAccepted = true;
    // Known at the offer, every connection from the address has been
    // counted as it came, those gone since too.
    bool const countedAlready = m_recipientAddress != 0;
    COscarConnection const* const owner = session();
    if (m_recipientAddress == 0 && a_packet.contains(NValues::IpAddress))
        m_recipientAddress = a_packet.value<unsigned int>(NValues::IpAddress);
    if (m_recipientAddress == 0 && owner)
        m_recipientAddress = owner->contactAddress(recipient());
    if (m_recipientAddress != 0 && !countedAlready) {
        for (QTcpSocket* const socket : QList<QTcpSocket*>(m_waiting)) {
            if (!isRecipientAddress(socket))
                dropWaiting(socket);
        }
        m_fromRecipient = int(m_waiting.size());
    }
    // None from the address: the recipient's came from elsewhere, or failed.
    if (m_recipientAddress != 0 && m_fromRecipient == 0 && !connection()) {
        proposeRelay();
        return;
    }
    serveWaitingPeer();
}

bool CPutFileRequest::isRecipientAddress(QTcpSocket const* a_socket) const
{
    return m_recipientAddress != 0 && a_socket->peerAddress().toIPv4Address() == m_recipientAddress;
}

void CPutFileRequest::onNewConnection()
{
    ZYL_NETWORK_CHECK(m_pServer);
    while (QTcpSocket* const socket = m_pServer ? m_pServer->nextPendingConnection() : nullptr) {
        if (m_recipientAddress != 0 && !isRecipientAddress(socket)) {
            qCDebug(networkLog).noquote() << "[OSCAR_TRANSFER]\tA connection from elsewhere than the recipient:"
                                          << socket->peerAddress().toString();
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // Turned away or held, each may be the recipient's.
        if (m_recipientAddress != 0)
            ++m_fromRecipient;
        hold(socket);
    }
    serveWaitingPeer();
}

// Bounded in number and time. The recipient connects before it accepts, so
// that a full list may hold it: a newer connection is turned away, and it
// may have been the recipient's.
void CPutFileRequest::hold(QTcpSocket* a_socket)
{
    if (m_waiting.size() >= kMaxWaitingPeers) {
        qCDebug(networkLog) << "[OSCAR_TRANSFER]\tToo many connections wait: one more is turned away";
        a_socket->abort();
        a_socket->deleteLater();
        m_turnedAway = m_turnedAway || m_recipientAddress == 0;
        return;
    }
    a_socket->setParent(this);
    m_waiting << a_socket;
    connect(a_socket, &QAbstractSocket::disconnected, this, [this, a_socket] { dropWaiting(a_socket); });
    QTimer::singleShot(scaledInterval(kPeerWaitMs), a_socket, [this, a_socket] {
        if (!m_waiting.contains(a_socket))
            return;
        qCDebug(networkLog) << "[OSCAR_TRANSFER]\tA connection waited too long to be served";
        dropWaiting(a_socket);
    });
}

void CPutFileRequest::dropWaiting(QTcpSocket* a_socket)
{
    if (!m_waiting.removeOne(a_socket))
        return;
    a_socket->disconnect(this);
    a_socket->abort();
    a_socket->deleteLater();
}

// The cookie went out with the offer, and the order of connections says
// nothing of who made them: only the one connection from the recipient's
// address is served. With none yet the listener waits for it; where the
// address is not known, more than one came from it, or one was turned
// away, the files go through a relay that only a peer given the cookie by
// the server joins.
void CPutFileRequest::serveWaitingPeer()
{
    if (!m_recipientAccepted || connection() || m_viaRelay)
        return;
    if (m_recipientAddress != 0 && m_fromRecipient == 0 && !m_turnedAway)
        return;
    if (m_recipientAddress == 0 || m_fromRecipient != 1 || m_turnedAway || m_waiting.size() != 1) {
        proposeRelay();
        return;
    }
    QTcpSocket* const socket = m_waiting.first();
    m_waiting.removeOne(socket);
    socket->disconnect(this);
    createConnection(socket);
    onConnectionStateChanged();
}

// Those waiting stay held until the relay pairs: the recipient's own
// connection, cut now, would fail its side before the proposal reaches it.
void CPutFileRequest::proposeRelay()
{
    qCDebug(networkLog) << "[OSCAR_TRANSFER]\tThe recipient's connection is not known for sure; proposing a relay";
    m_viaRelay = true;
    if (m_pServer)
        m_pServer->close();
    openRelay();
}

void CPutFileRequest::onConnectionStateChanged()
{
    CFileConnection* const conn = connection();
    if (!conn)
        return;
    if (conn->isArs() && conn->state() == CFileConnection::ArsReady) {
        CSetupTransferRequest* const pRequest = request();
        if (!pRequest) {
            fail();
            return;
        }
        pRequest->setUseArs();
        pRequest->setExternalIp(conn->arsIp());
        pRequest->setInternalIp(conn->arsIp());
        pRequest->setPort(conn->arsPort());
        pRequest->request();
        return;
    }
    if (conn->state() != CFileConnection::Connected)
        return;
    connect(conn, &CFileConnection::confirmed, this, &CPutFileRequest::onPeerConfirmed, Qt::UniqueConnection);
    connect(conn, &CFileConnection::refused, this, &CPutFileRequest::onPeerRefused, Qt::UniqueConnection);
    m_answerTimer.start(scaledInterval(kPeerWaitMs));
    // A relay of our own is joined by the recipient, which then accepts.
    if (!m_viaRelay && request() && request()->connection())
        request()->accept();
    startSendFile();
}

void CPutFileRequest::onPeerConfirmed()
{
    m_answerTimer.stop();
    closeListener();
}

// Not the recipient: the offer starts afresh for the next connection.
void CPutFileRequest::onPeerRefused()
{
    m_answerTimer.stop();
    qCDebug(networkLog) << "[OSCAR_TRANSFER]\tThe peer was not the recipient; waiting for another";
    // Judged, it no longer counts among those that may be the recipient.
    m_fromRecipient = qMax(0, m_fromRecipient - 1);
    discardConnection();
    closeFile();
    m_files = m_offeredNames;
    m_pendingPaths = m_offeredPaths;
    m_currentDone = 0;
    m_totalDone = 0;
    if (!m_pServer || !m_pServer->isListening()) {
        fail();
        return;
    }
    serveWaitingPeer();
}

void CPutFileRequest::onAnswerTimeout()
{
    if (!connection())
        return;
    qCDebug(networkLog) << "[OSCAR_TRANSFER]\tThe peer did not answer the prompt in time";
    onPeerRefused();
}

void CPutFileRequest::onOfferTimeout()
{
    qCDebug(networkLog) << "[OSCAR_TRANSFER]\tThe recipient did not take the offer in time";
    closeListener();
    if (!connection())
        fail();
}

void CPutFileRequest::closeListener()
{
    m_offerTimer.stop();
    if (m_pServer)
        m_pServer->close();
    while (!m_waiting.isEmpty())
        dropWaiting(m_waiting.first());
}

void CPutFileRequest::startSendFile()
{
    emit started();
    if (m_files.isEmpty()) {
        discardConnection();
        emit complete();
        return;
    }
    QString const name = m_files.takeFirst();
    QString fullPath;
    for (int at = 0; at < m_pendingPaths.size(); ++at) {
        if (QFileInfo(m_pendingPaths.at(at)).fileName() == name) {
            fullPath = m_pendingPaths.takeAt(at);
            break;
        }
    }
    ZYL_NETWORK_CHECK(!fullPath.isEmpty());
    ZYL_NETWORK_CHECK(QFile::exists(fullPath));
    ZYL_NETWORK_CHECK(!m_pFile);
    closeFile();
    m_pFile = new QFile(fullPath, this);
    if (fullPath.isEmpty() || !m_pFile->open(QIODevice::ReadOnly)) {
        ZYL_NETWORK_CHECK(m_pFile->isOpen());
        qCDebug(networkLog).noquote() << "[OSCAR_TRANSFER]\tThe file cannot be read:" << fullPath;
        fail();
        return;
    }
    QFileInfo const file(fullPath);
    QDateTime const created = file.birthTime().isValid() ? file.birthTime() : file.lastModified();
    OFT_FRAME frame;
    frame.cookie = m_cookie;
    frame.totalFiles = static_cast<unsigned short>(parameterValue(NRequests::filesList).toStringList().size());
    frame.filesLeft = static_cast<unsigned short>(m_files.size() + 1);
    frame.totalSize = transferSize();
    frame.size = quint64(m_pFile->size());
    frame.time = static_cast<unsigned int>(created.toSecsSinceEpoch());
    frame.received = 0;
    frame.name = name;
    m_currentName = name;
    m_currentSize = frame.size;
    m_currentDone = 0;
    reportProgress();
    ZYL_NETWORK_CHECK(connection());
    if (CFileConnection* const conn = connection())
        conn->sendPrompt(frame);
}

qint64 CPutFileRequest::writeFileData(QIODevice* a_device)
{
    if (!m_pFile)
        return CFileTransferRequest::writeFileData(a_device);
    QByteArray const block = m_pFile->read(kPutBlockSize);
    if (block.isEmpty()) {
        closeFile();
        return 0;
    }
    qint64 const written = a_device->write(block);
    m_currentDone += quint64(block.size());
    m_totalDone += quint64(block.size());
    reportProgress();
    return written;
}

void CPutFileRequest::resumeFile(unsigned int a_count)
{
    if (!m_pFile) {
        CFileTransferRequest::resumeFile(a_count);
        return;
    }
    quint64 const skipped = qMin<quint64>(a_count, quint64(m_pFile->size()));
    m_pFile->seek(qint64(skipped));
    if (CFileConnection* const conn = connection())
        conn->acceptResume();
    m_currentDone += skipped;
    m_totalDone += skipped;
    reportProgress();
    if (m_currentDone >= m_currentSize)
        closeFile();
}

} // namespace NZylNetwork::NOscar
