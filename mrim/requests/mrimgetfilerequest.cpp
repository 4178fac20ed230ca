/*
 * Takes an offer from a peer from its packet to the last received file. The constructor reads and
 * checks it, leaving the verdict in m_refusal; acceptance then opens a peer connection, whose
 * signals drive the rest. Once connected, the request acknowledges through the server and says
 * hello to the peer, and each ready signal asks for the next entry of files() until none is left.
 * m_acknowledged decides how a lost connection is handled: before the acknowledgement the peer is
 * still told of the failure, afterwards the transfer just fails.
 */
#include "requests/mrimgetfilerequest.h"

#include "mailruconnection.h"
#include "mrimcommands.h"
#include "mrimconstants.h"
#include "mrimpacketheader.h"
#include "mrimsocket.h"
#include "mrimtransferconnection.h"
#include "requests/mrimtransferrequest.h"
#include <zyl/network/check.h>
#include <zyl/network/incomingfile.h>
#include <zyl/protocol/protocolproperties.h>

namespace NZylNetwork::NMailRu {

CGetFileRequest::CGetFileRequest(CMailRuConnection* a_session, XPacket<CMailRuParser>* a_packet)
    : CMrimFileTransferRequest(a_session, IncomingFiles)
{
    QString fileList;
    quint32 size = 0;
    QString addresses;
    // The first read that throws skips those after it: an offer that lacks only its cookie keeps
    // its list, total and addresses, but its cookie stays 0 and its peer unset.
    try {
        fileList = a_packet->value<QString>(kMrimTransferFileListValue);
        size = a_packet->value<quint32>(kMrimTransferSizeValue);
        addresses = a_packet->value<QString>(kMrimTransferAddressesValue);
        setCookie(a_packet->value<quint32>(kMrimTransferCookieValue));
        setParameterValue(NRequests::requestFrom, a_packet->value<QString>(kMrimTransferPeerValue));
    } catch (CProtocolException const&) {
        qCDebug(networkLog).noquote() << "[MAILRU_TRANSFER]\tAn offer without all its fields";
    }
    connect(this, &CBaseRequest::accepted, this, &CGetFileRequest::onAccepted);
    connect(this, &CBaseRequest::rejected, this, &CGetFileRequest::onRejected);
    // Queued, so that release() runs from the event loop, after the emitter of ignored() has
    // returned.
    connect(this, &CBaseRequest::ignored, this, &CBaseRequest::release, Qt::QueuedConnection);
    setSockets(parseSockets(addresses));
    // Must come before takeFiles(), which replaces the size parameter with the full 64-bit sum; in
    // the other order the 32-bit total would overwrite that sum.
    setTransferSize(size);
    m_refusal = takeFiles(fileList, size);
}

// Stores nothing until every check has passed, so a refused offer leaves files() and
// m_offeredBytes empty. For example, "a.txt;10;b.txt;20;" has 4 separators and so 2 files; they
// become "a.txt:10" and "b.txt:20", whose sum of 30 must equal a_total.
QString CGetFileRequest::takeFiles(QString const& a_list, quint32 a_total)
{
    // Each entry takes two fields: a list of more is refused unread.
    quint64 const fields = quint64(a_list.count(QLatin1Char(';')));
    if (fields / 2 > kMostOfferedFiles)
        return offerRefusal(fields / 2, 0);
    QStringList const entries = parseFiles(a_list);
    QStringList names;
    quint64 bytes = 0;
    for (QString const& entry : entries) {
        bool number = false;
        // The size is what follows the last colon, so that a name may hold colons itself: "a:b:10"
        // gives the size 10 and the name "a:b".
        quint64 const size = entry.section(QLatin1Char(':'), -1).toULongLong(&number);
        if (!number)
            return QStringLiteral("a file without a size");
        if (size > kLargestOffer)
            return offerRefusal(1, size);
        // At most kMostOfferedFiles of kLargestOffer: the sum cannot wrap.
        bytes += size;
        names << peerFileName(entry.section(QLatin1Char(':'), 0, -2));
        if (names.last().isEmpty())
            return QStringLiteral("a file name that cannot be stored as it is shown");
    }
    QString const refusal = offerRefusal(quint64(entries.size()), bytes);
    if (!refusal.isEmpty())
        return refusal;
    // Only the lowest 32 bits can be compared, as the offer's total has no more: a sum of
    // 5000000000 would match a total of 705032704.
    if (quint32(bytes) != a_total)
        return QStringLiteral("files of %1 bytes in an offer of %2").arg(bytes).arg(a_total);
    // files() keeps the peer's own spelling, which is what the peer is later asked for; the
    // parameter gets the names made by peerFileName().
    setFiles(entries);
    setParameterValue(NRequests::filesList, names);
    m_offeredBytes = bytes;
    setParameterValue(NRequests::filesSize, bytes);
    return QString();
}

QString CGetFileRequest::refusal() const
{
    return m_refusal;
}

QStringList CGetFileRequest::parseFiles(QString const& a_list)
{
    // Empty fields go before the pairing, so a missing name shifts the pairs: ";5;b;6;" yields
    // "5:b", which takeFiles() refuses because "b" is no size.
    QStringList const parts = a_list.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    QStringList entries;
    for (int index = 0; index + 1 < parts.size(); index += 2)
        entries << parts.at(index) + QLatin1Char(':') + parts.at(index + 1);
    if (parts.size() % 2 != 0)
        qCDebug(networkLog).noquote() << "[MAILRU_TRANSFER]\tA file name without its size is left out:" << parts.last();
    return entries;
}

QStringList CGetFileRequest::parseSockets(QString const& a_list)
{
    return a_list.split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

QString CGetFileRequest::storagePath() const
{
    return m_storagePath;
}

void CGetFileRequest::onResponse(XPacket<CMailRuParser>* a_packet)
{
    auto const header = a_packet->value<mrim_packet_header_t>(kMrimHeaderValue);
    if (header.msg != kMrimFileTransferAck)
        return;
    if (a_packet->value<quint32>(kMrimTransferStatusValue) != kMrimTransferConnected)
        fail();
}

void CGetFileRequest::onAccepted(QString const& a_storagePath)
{
    // A second acceptance must not open another connection beside the first, nor one for a
    // transfer that has ended.
    if (socket() || hasEnded())
        return;
    m_storagePath = a_storagePath;
    if (!m_storagePath.endsWith(QLatin1Char('/')) && !m_storagePath.endsWith(QLatin1Char('\\')))
        m_storagePath += QLatin1Char('/');
    CMailRuConnection* const owner = session();
    auto* const peer = new CMrimTransferConnection(this, owner ? owner->uin() : QString());
    connect(peer, &CMrimTransferConnection::connected, this, &CGetFileRequest::onConnectionOpened);
    connect(peer, &CMrimTransferConnection::ready, this, &CGetFileRequest::onReadyToTransfer);
    connect(peer, &CMrimTransferConnection::failed, this, &CGetFileRequest::onConnectionFailed);
    connect(peer, &CMrimTransferConnection::disconnected, this, &CGetFileRequest::onConnectionFailed);
    connect(peer, &CMrimTransferConnection::progress, this, &CGetFileRequest::onProgress);
    // Set before open(), because the slots connected above reach the connection through socket().
    setSocket(peer);
    // A peer on loopback only for an account whose own server is there.
    CMrimSocket const* const server = owner ? owner->socket() : nullptr;
    peer->open(sockets(), server && server->peerAddress().isLoopback());
}

void CGetFileRequest::onRejected(QString const&)
{
    cancel();
}

void CGetFileRequest::onConnectionOpened()
{
    // The acknowledgement travels through the server, the hello straight to the peer. A sender
    // such as CPutFileRequest serves nothing until the acknowledgement has reached it. From here
    // on onConnectionFailed() no longer reports a status.
    acknowledge(kMrimTransferConnected, nullptr);
    m_acknowledged = true;
    CMailRuConnection const* const owner = session();
    if (CMrimTransferConnection* const peer = socket())
        peer->sendHello(owner ? owner->uin() : QString());
}

// Each call takes one entry off files() and requests it; the call that finds the list empty
// completes the transfer. Two files thus take three calls: two requests, then finish().
void CGetFileRequest::onReadyToTransfer()
{
    if (hasEnded())
        return;
    reportStarted();
    QStringList entries = files();
    if (entries.isEmpty()) {
        finish();
        return;
    }
    QString const next = entries.takeFirst();
    setFiles(entries);
    if (CMrimTransferConnection* const peer = socket())
        peer->requestFile(next, m_storagePath);
}

void CGetFileRequest::onProgress(QString const& a_fileName, quint64 a_progress, quint64 a_fileSize)
{
    // Finished files plus the current one: with files of 10 and 20 bytes, 5 bytes into the second
    // make 15. The sum is taken before m_completedBytes grows, or a file's last report would count
    // it twice. Each file must be reported full only once.
    quint64 const totalDone = m_completedBytes + a_progress;
    qCDebug(networkLog).noquote() << "Transfer progress:" << m_completedBytes;
    if (a_progress == a_fileSize)
        m_completedBytes += a_fileSize;
    emit progress(a_fileName, a_progress, a_fileSize, totalDone, m_offeredBytes);
}

void CGetFileRequest::onConnectionFailed()
{
    if (hasEnded())
        return;
    if (m_acknowledged) {
        fail();
        return;
    }
    // The transfer has not ended yet: it fails in onTransferFailed(), once the server has answered
    // the status sent here.
    setSocket(nullptr);
    acknowledge(kMrimTransferFailed, SLOT(onTransferFailed()));
}

void CGetFileRequest::onTransferFailed()
{
    fail();
}

// a_callback is a SLOT() name run on either outcome, or null when the outcome does not matter.
// Without a session nothing can be sent and no callback would ever come, so a caller that waits
// for one is failed at once.
void CGetFileRequest::acknowledge(quint32 a_status, char const* a_callback)
{
    CMailRuConnection* const owner = session();
    if (!owner) {
        if (a_callback)
            fail();
        return;
    }
    CQuery* const query = owner->acceptReceiveFiles(this, a_status);
    if (a_callback) {
        // Whether or not the server takes it, the transfer has failed.
        ZYL_NETWORK_CHECK(query->addCallback(this, a_callback));
        ZYL_NETWORK_CHECK(query->addErrback(this, a_callback));
    }
    // Launched last, so that the callbacks are in place before an outcome can arrive.
    query->launch();
}

} // namespace NZylNetwork::NMailRu
