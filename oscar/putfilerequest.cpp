#include "putfilerequest.h"

#include "fileconnection.h"
#include "oscarconnection.h"
#include "requests/setuptransferrequest.h"
#include <zyl/network/check.h>
#include <zyl/protocol/protocolproperties.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>

namespace NZylNetwork::NOscar {

namespace {

constexpr qint64 kPutBlockSize = 4096;

} // namespace

CPutFileRequest::CPutFileRequest(QString const& a_uin, COscarConnection* a_session)
    : CFileTransferRequest(a_session, OutgoingFiles, a_uin)
{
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
    createRequest();
    unsigned int const address = m_pServer->serverAddress().toIPv4Address();
    m_pRequest->setExternalIp(address);
    m_pRequest->setInternalIp(address);
    m_pRequest->setPort(m_pServer->serverPort());
    m_pRequest->setFiles(m_files);
    m_pRequest->setTransferSize(transferSize());
    m_pRequest->setUin(recipient());
    setCookie(m_pRequest->cookie());
    owner->onFileTransfer(this);
    if (m_pRequest)
        m_pRequest->request();
}

// The contact's one connection: later attempts are refused.
void CPutFileRequest::onNewConnection()
{
    ZYL_NETWORK_CHECK(m_pServer);
    if (!m_pServer)
        return;
    QTcpSocket* const socket = m_pServer->nextPendingConnection();
    m_pServer->close();
    if (!socket)
        return;
    createConnection(socket);
    onConnectionStateChanged();
}

void CPutFileRequest::onConnectionStateChanged()
{
    CFileConnection* const conn = connection();
    if (!conn || conn->state() != CFileConnection::Connected)
        return;
    ZYL_NETWORK_CHECK(request());
    if (request() && request()->connection())
        request()->accept();
    startSendFile();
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
