#pragma once

#include "filetransferrequest.h"

class QTcpServer;

namespace NZylNetwork::NOscar {

// Files we send a contact: accepted at once, it listens for the contact's
// one connection and proposes its address, or joins the proxy relay the
// contact proposes.
class CPutFileRequest : public CFileTransferRequest
{
    Q_OBJECT
public:
    CPutFileRequest(QString const& a_uin, COscarConnection* a_session);

    qint64 writeFileData(QIODevice* a_device) override;
    void resumeFile(unsigned int a_count) override;
    void startSendFile() override;

public slots:
    void onAccepted(QString const& a_folder) override;
    void onConnectionStateChanged() override;
    void onNewConnection();

private:
    QTcpServer* m_pServer = nullptr;
};

} // namespace NZylNetwork::NOscar
