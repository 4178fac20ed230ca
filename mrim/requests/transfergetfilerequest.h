#pragma once

#include "requests/mrimtransferquery.h"

#include <QTimer>

class QFile;

namespace NZylNetwork::NMailRu {

// The connecting side's receipt of one file: it asks for the entry's file
// and writes the bytes that come into a new file of the storage folder,
// never over an existing one. It completes at the offered size (a file of
// size 0 as soon as it is asked for) and fails when the entry is no
// "name:size" (1), the file cannot be made (10), a write fails (16), the
// sender sends past the offered size (the stream is then out of step), or
// no byte comes for kIdleMs.
class CTransferGetFileRequest : public CMrimTransferQuery
{
    Q_OBJECT
public:
    explicit CTransferGetFileRequest(CMrimTransferConnection* a_connection);
    ~CTransferGetFileRequest() override;

    void setFileName(QString const& a_entry);
    void setStoragePath(QString const& a_folder);

    void start() override;
    void onResponse(TransferPacket* a_packet) override;

    // Whether the sender sent more than the file's size: later bytes
    // cannot be told from the next file's.
    bool isOutOfStep() const;
    // Where the file is stored, once it is.
    QString storedPath() const;
    // Gives the receipt up: a file it was still writing is removed.
    void discard();

    static constexpr int kIdleMs = 60000;

private:
    void onIdle();
    void closeFile();
    void finish();

    QString m_fileName;
    quint64 m_fileSize = 0;
    quint64 m_progress = 0;
    QString m_storagePath;
    QString m_storedPath;
    QString m_storedName;
    QFile* m_file = nullptr;
    bool m_outOfStep = false;
    QTimer m_idle;
};

} // namespace NZylNetwork::NMailRu
