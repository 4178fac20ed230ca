/*
 * Offers local files to a peer and follows them until each has been served. The constructor fixes
 * the names and sizes offered; acceptance starts a listening connection and sends its addresses
 * with the offer. Two things then arrive by separate ways: the peer's connection, answered with a
 * hello, and its acknowledgement through the server, which allows serving. m_served is compared
 * with m_offered to tell whether the transfer is complete, both after each file and when the peer
 * leaves.
 */
#include "requests/mrimputfilerequest.h"

#include "mailruconnection.h"
#include "mrimconstants.h"
#include "mrimsocket.h"
#include "mrimtransferconnection.h"
#include <zyl/network/check.h>
#include <zyl/network/query.h>
#include <zyl/protocol/protocolproperties.h>

#include <QFileInfo>

namespace NZylNetwork::NMailRu {

CPutFileRequest::CPutFileRequest(CMailRuConnection* a_session, QString const& a_uin, QStringList const& a_paths)
    : CMrimFileTransferRequest(a_session, OutgoingFiles)
{
    setParameterValue(NRequests::requestFrom, a_uin);
    setParameterValue(NRequests::filesList, a_paths);
    QStringList entries;
    quint32 total = 0;
    for (QString const& path : a_paths) {
        QFileInfo const file(path);
        if (!file.isFile())
            continue;
        // The size is kept as it is now, so offeredSize() still gives the offered figure if the
        // file changes later.
        m_offered.append(Offered { path, file.fileName(), quint64(file.size()) });
        // Entries here read "a.txt;10", unlike the "a.txt:10" that CGetFileRequest keeps in its
        // files().
        entries << QStringLiteral("%1;%2").arg(file.fileName()).arg(file.size());
        // Adds modulo 2^32: two files of 3000000000 bytes give 1705032704. CGetFileRequest
        // compares the same lowest 32 bits of its own sum.
        total += quint32(file.size());
    }
    setTransferSize(total);
    setFiles(entries);
    connect(this, &CBaseRequest::accepted, this, &CPutFileRequest::onAccepted);
    connect(this, &CBaseRequest::rejected, this, &CMrimFileTransferRequest::cancel);
    connect(this, &CBaseRequest::ignored, this, &CBaseRequest::release);
    if (a_session)
        setCookie(a_session->nextTransferCookie());
}

QString CPutFileRequest::filePath(QString const& a_name) const
{
    for (Offered const& file : m_offered) {
        if (file.name == a_name)
            return file.path;
    }
    return QString();
}

// An empty file also gives 0, so only filePath() tells whether a name was offered.
quint64 CPutFileRequest::offeredSize(QString const& a_name) const
{
    for (Offered const& file : m_offered) {
        if (file.name == a_name)
            return file.size;
    }
    return 0;
}

void CPutFileRequest::onAccepted(QString const&)
{
    if (socket() || hasEnded())
        return;
    auto* const peer = new CMrimTransferConnection(this, uin());
    connect(peer, &CMrimTransferConnection::newUser, this, &CPutFileRequest::onNewUser);
    connect(peer, &CMrimTransferConnection::served, this, &CPutFileRequest::onServed);
    connect(peer, &CMrimTransferConnection::progress, this, &CPutFileRequest::onProgress);
    connect(peer, &CMrimTransferConnection::disconnected, this, &CPutFileRequest::onPeerGone);
    connect(peer, &CMrimTransferConnection::failed, this, &CPutFileRequest::onServingFailed);
    connect(peer, &CMrimTransferConnection::contested, this, &CPutFileRequest::onContested);
    setSocket(peer);
    CMailRuConnection* const owner = session();
    CMrimSocket const* const server = owner ? owner->socket() : nullptr;
    if (!server)
        return;
    // Listening comes first, because hosts() is read next and its addresses are set before the
    // offer is made.
    peer->listen(server->localAddress());
    setSockets(peer->hosts());
    qCDebug(networkLog).noquote() << "[MRIM_TRANSFER]\tListening connection opened:"
                                  << sockets().join(QLatin1Char(';'));
    CQuery* const offer = owner->sendFileTransferRequest(this);
    ZYL_NETWORK_CHECK(offer->addCallback(this, SLOT(onAgree())));
    ZYL_NETWORK_CHECK(offer->addErrback(this, SLOT(onReject())));
    offer->launch();
}

// Nothing starts here: serving waits for the peer's own acknowledgement, which comes to
// onResponse().
void CPutFileRequest::onAgree() { }

void CPutFileRequest::onReject() { }

// The peer gets our hello in return, but this alone does not let it be served; that takes
// allowServing() in onResponse().
void CPutFileRequest::onNewUser(QString const&)
{
    reportStarted();
    CMailRuConnection const* const owner = session();
    if (CMrimTransferConnection* const peer = socket())
        peer->sendHello(owner ? owner->uin() : QString());
}

void CPutFileRequest::onResponse(XPacket<CMailRuParser>* a_packet)
{
    if (a_packet->value<quint32>(kMrimTransferStatusValue) == kMrimTransferConnected) {
        // The connection may be gone by now, after a failure or a cancel; the acknowledgement then
        // has no effect.
        if (CMrimTransferConnection* const peer = socket())
            peer->allowServing();
        return;
    }
    qCDebug(networkLog).noquote() << "[MRIM_TRANSFER]\tuser cannot connected";
    fail();
}

void CPutFileRequest::onProgress(QString const& a_path, quint64 a_done, quint64 a_size)
{
    // Taken before m_completedBytes grows, so that the last report of a file does not count it
    // twice. After a file of 10 bytes, 5 bytes of the next give 15.
    quint64 const totalDone = m_completedBytes + a_done;
    if (a_done == a_size)
        m_completedBytes += a_size;
    // Listeners get the bare file name, not the path on this computer.
    emit progress(QFileInfo(a_path).fileName(), a_done, a_size, totalDone, transferSize());
}

void CPutFileRequest::onServed(QString const& a_name)
{
    // A set, so a file served twice counts once: with "a" and "b" offered, serving "a" again still
    // leaves the transfer waiting for "b".
    m_served.insert(a_name);
    for (Offered const& file : m_offered) {
        if (!m_served.contains(file.name))
            return;
    }
    finish();
}

void CPutFileRequest::onPeerGone()
{
    // finish() leaves the connection in place, so the peer may well disconnect after a completed
    // transfer; that must not count as a failure.
    if (hasEnded())
        return;
    for (Offered const& file : m_offered) {
        if (!m_served.contains(file.name)) {
            qCDebug(networkLog).noquote() << "[MRIM_TRANSFER]\tThe peer went before it had every file";
            fail();
            return;
        }
    }
    finish();
}

void CPutFileRequest::onServingFailed()
{
    fail();
}

void CPutFileRequest::onContested()
{
    // Set before fail(), so that whoever handles failed() can already read the reason.
    setParameterValue(NRequests::transferFailure, NRequests::failureContested);
    fail();
}

} // namespace NZylNetwork::NMailRu
