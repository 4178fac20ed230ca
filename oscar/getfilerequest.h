#pragma once

#include "filetransferrequest.h"

namespace NZylNetwork::NOscar {

// Files a contact sends us, offered by its first proposal; accepted with
// the folder they go to. A received file never replaces an existing one.
class CGetFileRequest : public CFileTransferRequest
{
    Q_OBJECT
public:
    CGetFileRequest(QString const& a_uin, COscarConnection* a_session, OscarPacket* a_packet);

    void readFileData(QIODevice* a_device, qint64 a_count) override;

public slots:
    void onAccepted(QString const& a_folder) override;
    void onConnectionStateChanged() override;
    void onFileHeaderReceived(QString const& a_name, quint64 a_size, quint64 a_received) override;
    void onFileCompleted() override;
};

} // namespace NZylNetwork::NOscar
