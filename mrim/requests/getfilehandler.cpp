/*
 * Serves one file in two phases. feed gathers bytes until the request line is whole and emits
 * fileRequested; setFile then opens the file, and start sends the first block, after which each
 * bytesWritten sends the next until m_left is 0. setFile has to come before start, which fails
 * without an open file.
 */
#include "requests/getfilehandler.h"

#include "mrimconstants.h"
#include <zyl/network/check.h>

#include <QFile>
#include <QTcpSocket>

namespace NZylNetwork::NMailRu {

using namespace NErrors;

CGetFileHandler::CGetFileHandler(CMrimTransferConnection* a_connection)
    : CMrimTransferQuery(a_connection)
    , m_socket(socket())
{
}

CGetFileHandler::~CGetFileHandler()
{
    closeFile();
}

void CGetFileHandler::onResponse(TransferPacket* a_packet)
{
    feed(a_packet->value<QByteArray>(kTransferDataValue));
}

void CGetFileHandler::feed(QByteArray const& a_bytes)
{
    if (hasEnded() || a_bytes.isEmpty())
        return;
    // Taken before the append, so that bytes after the request line are only stored for rest() and
    // not read as a second request.
    bool const wasRequested = m_requested;
    CTransferLine::State const state = m_line.append(a_bytes);
    if (state == CTransferLine::State::Waiting || wasRequested) {
        // A peer that runs ahead by more than a line is out of step.
        if (m_line.rest().size() > kMaxTransferLine)
            failWith(UnknownError);
        return;
    }
    // The name is the rest of the line after the word: names hold blanks.
    QString const text = m_line.text();
    // For "X a b.txt" the blank is at 1 and the name is "a b.txt".
    int const blank = text.indexOf(QLatin1Char(' '));
    if (state == CTransferLine::State::Overlong || blank < 0) {
        failWith(NotSupported);
        return;
    }
    // Set before the signal, since a connected slot may run at once and come back into this
    // object.
    m_requested = true;
    m_name = text.mid(blank + 1);
    emit fileRequested(m_name);
}

void CGetFileHandler::setFile(QString const& a_path, quint64 a_size)
{
    closeFile();
    m_path = a_path;
    m_size = a_size;
    // Counted from the offered size, not the present one: a file that has grown since is cut
    // there.
    m_left = qint64(a_size);
    if (a_path.isEmpty() || !QFile::exists(a_path))
        addError(NotFound);
    auto* const file = new QFile(a_path);
    if (a_path.isEmpty() || !file->open(QIODevice::ReadOnly)) {
        delete file;
        addError(NotReady);
        return;
    }
    m_file = file;
}

QString CGetFileHandler::requestedName() const
{
    return m_name;
}

QByteArray CGetFileHandler::rest() const
{
    return m_line.rest();
}

void CGetFileHandler::start()
{
    if (hasErrors()) {
        // setFile has recorded the errors already, so only the signal is missing.
        emit failed();
        return;
    }
    if (!m_file) {
        failWith(NotReady);
        return;
    }
    if (!m_socket) {
        failWith(NotReady);
        return;
    }
    connect(m_socket, &QTcpSocket::bytesWritten, this, &CGetFileHandler::onBytesWritten);
    // bytesWritten comes only after a write, so this call sends the first block and sets the chain
    // going.
    onBytesWritten(0);
}

void CGetFileHandler::onBytesWritten(qint64)
{
    if (hasEnded())
        return;
    if (!m_socket) {
        failWith(NotReady);
        return;
    }
    // An offered size of 10000 goes out as 4096, 4096 and 1808 bytes. A size of 0 gives an empty
    // block and completes at once.
    QByteArray const block = m_file->read(qMin(kBlockSize, m_left));
    if (block.isEmpty() && m_left > 0) {
        qCDebug(networkLog).noquote() << "[MAILRU_TRANSFER]\tThe file is shorter than offered:" << m_path;
        failWith(UnknownError);
        return;
    }
    qint64 const taken = block.isEmpty() ? 0 : m_socket->write(block);
    // A partly taken block counts as a failure, because its remaining bytes are not kept for
    // another try.
    if (taken != block.size()) {
        failWith(UnknownError);
        return;
    }
    m_left -= taken;
    emit progress(m_path, m_size - quint64(m_left), m_size);
    if (m_left > 0)
        return;
    closeFile();
    // The last block still causes a bytesWritten, which must not reach this object after its file
    // is closed.
    disconnect(m_socket, &QTcpSocket::bytesWritten, this, &CGetFileHandler::onBytesWritten);
    emit complete();
}

void CGetFileHandler::closeFile()
{
    delete m_file;
    m_file = nullptr;
}

} // namespace NZylNetwork::NMailRu
