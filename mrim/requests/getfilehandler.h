#pragma once

#include "requests/mrimtransferquery.h"
#include "transferline.h"

#include <QPointer>

class QFile;

namespace NZylNetwork::NMailRu {

// The listening side's server of one file: it reads one request line
// (10 when it is not two words), then sends exactly the offered size of
// the file the request names, one block of at most 4096 bytes at each
// bytesWritten of the socket, and completes. A file that is shorter now
// than when it was offered fails it (16), and so does a file that cannot
// be found (8) or opened (6). Reads that come while it serves are kept for
// the next server.
class CGetFileHandler : public CMrimTransferQuery
{
    Q_OBJECT
public:
    explicit CGetFileHandler(CMrimTransferConnection* a_connection);
    ~CGetFileHandler() override;

    // Bytes that came before this server, as if read now.
    void feed(QByteArray const& a_bytes);
    void onResponse(TransferPacket* a_packet) override;
    // The file to send and the size it was offered with; an empty path
    // names no file.
    void setFile(QString const& a_path, quint64 a_size);

    // The name the request line gave.
    QString requestedName() const;
    // The bytes read after the request line.
    QByteArray rest() const;

    static constexpr qint64 kBlockSize = 4096;

signals:
    void fileRequested(QString const& a_name);

public slots:
    void start() override;
    void onBytesWritten(qint64 a_count);

private:
    void closeFile();

    CTransferLine m_line { CTransferLine::Kind::Request };
    bool m_requested = false;
    QString m_name;
    QString m_path;
    QFile* m_file = nullptr;
    quint64 m_size = 0;
    qint64 m_left = 0;
    QPointer<QTcpSocket> m_socket;
};

} // namespace NZylNetwork::NMailRu
