/*
 * Downloads one file from a peer into a local folder. start() creates the file and asks the peer
 * for it, then each read is appended by onResponse() until m_progress reaches the announced size.
 * m_file is set just while a download is under way, so a null m_file makes later reads drop out.
 * An idle timer, restarted by each read, ends a transfer that has stalled.
 */
#include "requests/transfergetfilerequest.h"

#include "mrimconstants.h"
#include "transfercoders.h"
#include <zyl/network/check.h>
#include <zyl/network/incomingfile.h>
#include <zyl/network/timescale.h>

#include <QFile>
#include <QFileInfo>
#include <QTcpSocket>

namespace NZylNetwork::NMailRu {

using namespace NErrors;

CTransferGetFileRequest::CTransferGetFileRequest(CMrimTransferConnection* a_connection)
    : CMrimTransferQuery(a_connection)
{
    m_idle.setSingleShot(true);
    connect(&m_idle, &QTimer::timeout, this, &CTransferGetFileRequest::onIdle);
}

CTransferGetFileRequest::~CTransferGetFileRequest()
{
    // Closes a partly written file but leaves it on disk; only discard() removes it.
    closeFile();
}

void CTransferGetFileRequest::setFileName(QString const& a_entry)
{
    QStringList const parts = a_entry.split(QLatin1Char(':'), Qt::KeepEmptyParts);
    // "a.txt:120" gives the name and the size 120, while "a:b:120" has three parts and is refused.
    // The error waits on the query until start() reports it.
    if (parts.size() != 2) {
        addError(InvalidArguments);
        return;
    }
    m_fileName = parts.at(0);
    m_fileSize = parts.at(1).toULongLong();
}

void CTransferGetFileRequest::setStoragePath(QString const& a_folder)
{
    m_storagePath = a_folder;
}

bool CTransferGetFileRequest::isOutOfStep() const
{
    return m_outOfStep;
}

QString CTransferGetFileRequest::storedPath() const
{
    return m_storedPath;
}

void CTransferGetFileRequest::start()
{
    if (hasErrors()) {
        emit failed();
        return;
    }
    QString const name = peerFileName(m_fileName);
    if (name.isEmpty()) {
        failWith(NotSupported);
        return;
    }
    QTcpSocket* const peer = socket();
    m_progress = 0;
    m_storedPath = freeFilePath(m_storagePath, name);
    // Read back from the path, so that progress() names the file as it is on disk.
    m_storedName = QFileInfo(m_storedPath).fileName();
    auto* const file = new QFile(m_storedPath);
    // NewOnly makes open() fail if the path exists by now, so a file created since freeFilePath()
    // is not overwritten.
    if (!peer || !file->open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        delete file;
        qCDebug(networkLog).noquote() << "[MAILRU_TRANSFER]\tThe file cannot be stored:" << m_storedPath;
        failWith(NotSupported);
        return;
    }
    m_file = file;
    TransferPacket request;
    // The peer is asked for the name as it sent it, not for the local one.
    request.appendValue(m_fileName, kTransferFileNameValue);
    request.write<CMrimGetFileCoder>(peer);
    if (m_fileSize == 0) {
        // No byte will come: the empty file is whole.
        finish();
        return;
    }
    m_idle.start(scaledInterval(kIdleMs));
}

void CTransferGetFileRequest::onResponse(TransferPacket* a_packet)
{
    if (!m_file || hasEnded())
        return;
    QByteArray bytes = a_packet->value<QByteArray>(kTransferDataValue);
    m_idle.start(scaledInterval(kIdleMs));
    // Cannot wrap, as m_progress never passes m_fileSize. With size 100 and progress 90, a read of
    // 15 bytes has room for 10: those are written and the other 5 count as surplus.
    quint64 const room = m_fileSize - m_progress;
    bool const surplus = quint64(bytes.size()) > room;
    if (surplus)
        bytes.truncate(int(room));
    if (m_file->write(bytes) != bytes.size()) {
        closeFile();
        failWith(UnknownError);
        return;
    }
    m_progress += quint64(bytes.size());
    qCDebug(networkLog).noquote() << "Part received. Size:" << bytes.size();
    if (surplus) {
        qCDebug(networkLog).noquote() << "[MAILRU_TRANSFER]\tThe sender sent past the size of" << m_fileName;
        emit progress(m_storedName, m_progress, m_fileSize);
        // Set before failWith(), so that a listener to the failure can already see it in
        // isOutOfStep().
        m_outOfStep = true;
        closeFile();
        failWith(UnknownError);
        return;
    }
    if (m_progress == m_fileSize)
        finish();
    else
        emit progress(m_storedName, m_progress, m_fileSize);
}

void CTransferGetFileRequest::finish()
{
    m_idle.stop();
    // Closed before the signals go out, so that listeners find the complete file on disk.
    closeFile();
    emit progress(m_storedName, m_progress, m_fileSize);
    emit complete();
}

void CTransferGetFileRequest::onIdle()
{
    // The failure paths of onResponse() leave the timer running, so it can fire after the query
    // has ended.
    if (hasEnded())
        return;
    qCDebug(networkLog).noquote() << "[MAILRU_TRANSFER]\tNo byte came of" << m_fileName;
    closeFile();
    failWith(NetworkError);
}

void CTransferGetFileRequest::discard()
{
    m_idle.stop();
    // Has to precede closeFile(), which deletes the object that knows the path. After a finished
    // download m_file is null, so the complete file stays.
    if (m_file)
        m_file->remove();
    closeFile();
}

void CTransferGetFileRequest::closeFile()
{
    if (m_file)
        m_file->close();
    // Deleting null does nothing, so this method may be called repeatedly.
    delete m_file;
    m_file = nullptr;
}

} // namespace NZylNetwork::NMailRu
