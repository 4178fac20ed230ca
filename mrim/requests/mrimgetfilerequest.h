#pragma once

#include "requests/mrimfiletransferrequest.h"

namespace NZylNetwork::NMailRu {

// Files a peer offers us (0x1026). Accepted with a folder, it connects to
// the first usable of the offered addresses, acknowledges (status 1, or 2
// when no address connects) and asks for the files one by one; rejected or
// ignored, it answers nothing and goes, and rejected once accepted it drops
// the peer connection and the file it was receiving. Received files never replace
// existing ones. An offer is held to what it says: its entries must add up
// to its total and keep within the bounds of an offer, and each name must
// be one that can be stored as it is shown; else it is refused.
class CGetFileRequest : public CMrimFileTransferRequest
{
    Q_OBJECT
public:
    // Reads the offer: what was read before a missing or mistyped value
    // stays. "files" holds the names the files are stored under and "size"
    // the sum of their sizes.
    CGetFileRequest(CMailRuConnection* a_session, XPacket<CMailRuParser>* a_packet);

    // Why the offer is refused; empty when it may be put to the user.
    QString refusal() const;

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
    // Takes the entries of a_list that an offer of a_total bytes names;
    // why they are refused, or empty.
    QString takeFiles(QString const& a_list, quint32 a_total);
    void acknowledge(quint32 a_status, char const* a_callback);

    QString m_refusal;
    QString m_storagePath;
    // The sum of the entries' sizes, of which the offer's total holds the
    // lowest 32 bits.
    quint64 m_offeredBytes = 0;
    quint64 m_completedBytes = 0;
    bool m_acknowledged = false;
};

} // namespace NZylNetwork::NMailRu
