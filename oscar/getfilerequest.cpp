/*
 * Receives files and holds the sender to its offer. The constructor reads count, total size and
 * name from the proposal and works out a reason to refuse, if there is one. After acceptance the
 * base opens the connection, and its Connected state sends our accept. Each file then runs through
 * onFileHeaderReceived, readFileData and onFileCompleted, with the counters checked at each prompt
 * and again in onComplete.
 */
#include "getfilerequest.h"

#include "fileconnection.h"
#include "oscarconnection.h"
#include "requests/setuptransferrequest.h"
#include <zyl/network/check.h>
#include <zyl/network/incomingfile.h>
#include <zyl/network/timescale.h>
#include <zyl/protocol/protocolproperties.h>

#include <QFile>
#include <QFileInfo>

namespace NZylNetwork::NOscar {

CGetFileRequest::CGetFileRequest(QString const& a_uin, COscarConnection* a_session, OscarPacket* a_packet)
    : CFileTransferRequest(a_session, IncomingFiles, a_uin)
{
    ZYL_NETWORK_CHECK(a_packet->contains(NValues::TransferSize));
    if (a_packet->contains(NValues::TransferSize))
        setTransferSize(a_packet->value<quint64>(NValues::TransferSize));
    if (a_packet->contains(NValues::Cookie))
        setCookie(a_packet->value<quint64>(NValues::Cookie));
    // Without a count in the packet m_offeredCount stays 0, and offerBreach then turns down the
    // very first prompt.
    if (a_packet->contains(NValues::Count))
        m_offeredCount = a_packet->value<unsigned short>(NValues::Count);
    m_refusal = offerRefusal(m_offeredCount, transferSize());
    if (a_packet->contains(NValues::Items)) {
        m_offeredName = peerFileName(a_packet->value<QStringList>(NValues::Items).value(0));
        // A reason found from count and size is kept; the name only adds one when there is none
        // yet.
        if (m_offeredName.isEmpty() && m_refusal.isEmpty())
            m_refusal = QStringLiteral("a file name that cannot be stored as it is shown");
    }
    if (!m_offeredName.isEmpty())
        setParameterValue(NRequests::filesList, QStringList { m_offeredName });
    m_relayWait.setSingleShot(true);
    connect(&m_relayWait, &QTimer::timeout, this, [this] {
        // The timer is not stopped when the relay proposal arrives, so a connection found here
        // means the wait was met.
        if (connection())
            return;
        qCDebug(networkLog) << "[OSCAR_TRANSFER]\tNo relay came after the sender closed our connection";
        fail();
    });
}

QString CGetFileRequest::refusal() const
{
    return m_refusal;
}

void CGetFileRequest::onAccepted(QString const& a_folder)
{
    // The base goes first: onParamChanged returns at once unless m_accepted is set. The proposal
    // has usually been read by now, so it is this call that starts the connection.
    CFileTransferRequest::onAccepted(a_folder);
    ZYL_NETWORK_CHECK(request());
    if (request())
        onParamChanged();
}

void CGetFileRequest::onConnectionStateChanged()
{
    CFileConnection* const conn = connection();
    CSetupTransferRequest* const pRequest = request();
    ZYL_NETWORK_CHECK(conn);
    ZYL_NETWORK_CHECK(pRequest);
    if (!conn || !pRequest || !pRequest->connection())
        return;
    // A relay opened by this side is ready: its address and port go to the peer in a new proposal,
    // so that it can join. The accept follows later, once the state is Connected.
    if (conn->state() == CFileConnection::ArsReady && conn->isArs()) {
        pRequest->setUseArs();
        pRequest->setExternalIp(conn->arsIp());
        pRequest->setPort(conn->arsPort());
        pRequest->request();
    } else if (conn->state() == CFileConnection::Connected) {
        m_acceptSent = true;
        pRequest->accept();
    }
}

void CGetFileRequest::onConnectionFailed()
{
    CFileConnection const* const conn = connection();
    // Only a direct connection that got our accept and no prompt yet is taken as turned away. If
    // the wait is running already, a further failure ends the transfer.
    if (conn && !conn->isArs() && m_acceptSent && m_filesPrompted == 0 && !m_relayWait.isActive()) {
        qCDebug(networkLog) << "[OSCAR_TRANSFER]\tThe sender closed our connection before its prompt; waiting for "
                               "its relay";
        // With m_connection null, the next proposal makes a new connection in onParamChanged.
        discardConnection();
        m_relayWait.start(scaledInterval(kRelayWaitMs));
        return;
    }
    CFileTransferRequest::onConnectionFailed();
}

QString CGetFileRequest::offerBreach(QString const& a_name, quint64 a_size) const
{
    // Checked first, so that below at least one file is still due and the count of the last one
    // comes out right.
    if (m_filesPrompted >= m_offeredCount)
        return QStringLiteral("a file past the %1 offered").arg(m_offeredCount);
    if (!m_offeredName.isEmpty() && peerFileName(a_name) != m_offeredName)
        return QStringLiteral("a name other than the offered one");
    // Cannot wrap below zero while the offer's size stays the same, as each prompt let through
    // took no more than was left. For 3 files of 1000 bytes in all, prompts of 400 and 300 leave
    // 300: the second could have been up to 600, but the third must be exactly 300.
    quint64 const left = transferSize() - m_bytesPrompted;
    bool const last = m_filesPrompted + 1 == m_offeredCount;
    if (a_size > left || (last && a_size != left))
        return QStringLiteral("%1 bytes where %2 are left of the offer").arg(a_size).arg(left);
    return QString();
}

void CGetFileRequest::onFileHeaderReceived(QString const& a_name, quint64 a_size, quint64 a_received)
{
    // Checked before the counters move, as offerBreach compares against the files prompted so far.
    QString const breach = offerBreach(a_name, a_size);
    if (!breach.isEmpty()) {
        qCDebug(networkLog).noquote() << "[OSCAR_TRANSFER]\tThe sender's prompt departs from its offer:" << breach;
        fail();
        return;
    }
    ++m_filesPrompted;
    m_bytesPrompted += a_size;
    emit started();
    ZYL_NETWORK_CHECK(!m_pFile);
    closeFile();
    // Only the last part of the peer's name counts: no folder of its own.
    QString const name = peerFileName(a_name);
    m_currentName = name;
    if (!name.isEmpty()) {
        QString const path = freeFilePath(m_path, name);
        // The name the file is saved under, which the user looks for.
        m_currentName = QFileInfo(path).fileName();
        m_pFile = new QFile(path);
        // NewOnly makes the open fail if a file of that name has appeared since freeFilePath chose
        // it, so an existing file is not overwritten.
        if (!m_pFile->open(QIODevice::WriteOnly | QIODevice::NewOnly))
            closeFile();
    }
    if (!m_pFile) {
        qCDebug(networkLog).noquote() << "[OSCAR_TRANSFER]\tThe file cannot be stored:" << name;
        fail();
        return;
    }
    m_currentDone = a_received;
    m_currentSize = a_size;
    // Told to go on only now that the file is open, since readFileData throws bytes away without
    // one.
    if (CFileConnection* const conn = connection())
        conn->acceptFile();
    reportProgress();
}

void CGetFileRequest::readFileData(QIODevice* a_device, qint64 a_count)
{
    if (!m_pFile) {
        CFileTransferRequest::readFileData(a_device, a_count);
        return;
    }
    QByteArray const bytes = a_device->read(a_count);
    // A short write, such as on a full disk, ends the transfer; going on would leave a gap in the
    // file. Progress counts only bytes that were written.
    if (m_pFile->write(bytes) != bytes.size()) {
        ZYL_NETWORK_CHECK(false);
        fail();
        return;
    }
    m_currentDone += quint64(bytes.size());
    m_totalDone += quint64(bytes.size());
    reportProgress();
}

void CGetFileRequest::onComplete()
{
    // The connection may finish in good order and still be short: 2 prompts for an offer of 3
    // files count as a failure.
    if (m_filesPrompted < m_offeredCount) {
        qCDebug(networkLog).noquote() << "[OSCAR_TRANSFER]\tThe sender stopped after" << m_filesPrompted << "of"
                                      << m_offeredCount << "files";
        fail();
        return;
    }
    CFileTransferRequest::onComplete();
}

void CGetFileRequest::onFileCompleted()
{
    // Leaves m_pFile null, as the next prompt expects.
    closeFile();
    m_currentDone = 0;
    m_currentSize = 0;
}

} // namespace NZylNetwork::NOscar
