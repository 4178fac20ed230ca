#pragma once

#include "requests/mrimfiletransferrequest.h"

namespace NZylNetwork::NMailRu {

// Files a peer offers us (0x1026). Accepted with a folder, it connects to
// the first usable of the offered addresses, acknowledges (status 1, or 2
// when no address connects) and asks for the files one by one; rejected or
// ignored, it answers nothing and goes, and rejected once accepted it drops
// the peer connection and the file it was receiving. Received files never replace
// existing ones.
class CGetFileRequest : public CMrimFileTransferRequest
{
    Q_OBJECT
public:
    // Reads the offer: what was read before a missing or mistyped value
    // stays.
    CGetFileRequest(CMailRuConnection* a_session, XPacket<CMailRuParser>* a_packet);

    // A repeated offer is ignored; so is an acknowledgement of status 1.
    void onResponse(XPacket<CMailRuParser>* a_packet) override;

    QString storagePath() const;

    // "name;size;name;size;" into "name:size" entries; an unpaired last
    // name is dropped.
    static QStringList parseFiles(QString const& a_list);
    // "ip:port;ip:port;" into its entries.
    static QStringList parseSockets(QString const& a_list);

public slots:
    void onAccepted(QString const& a_storagePath);
    void onRejected(QString const& a_reason);
    void onReadyToTransfer();
    void onTransferFailed();
    void onConnectionOpened();
    void onConnectionFailed();
    void onProgress(QString const& a_fileName, quint64 a_progress, quint64 a_fileSize);

private:
    void acknowledge(quint32 a_status, char const* a_callback);

    QString m_storagePath;
    quint64 m_completedBytes = 0;
    bool m_acknowledged = false;
};

} // namespace NZylNetwork::NMailRu
