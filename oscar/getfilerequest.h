#pragma once

#include "filetransferrequest.h"

#include <QTimer>

namespace NZylNetwork::NOscar {

// Files a contact sends us, offered by its first proposal; accepted with
// the folder they go to. A received file never replaces an existing one.
// The sender's prompts must keep to that offer: no more files than its
// count, the offered name and size of a single file, and sizes that add
// up to its total; anything else ends the transfer. An offer past the
// bounds of an offer, or of a name that cannot be stored as it is shown, is
// refused. A direct connection the sender closes after our acceptance and
// before its first prompt was turned away: the sender's relay proposal is
// awaited for a while before the transfer fails.
class CGetFileRequest : public CFileTransferRequest
{
    Q_OBJECT
public:
    // How long a turned-away receiver waits for the sender's relay.
    static constexpr int kRelayWaitMs = 30000;

    CGetFileRequest(QString const& a_uin, COscarConnection* a_session, OscarPacket* a_packet);

    QString refusal() const override;
    void readFileData(QIODevice* a_device, qint64 a_count) override;

public slots:
    void onAccepted(QString const& a_folder) override;
    void onConnectionStateChanged() override;
    void onFileHeaderReceived(QString const& a_name, quint64 a_size, quint64 a_received) override;
    void onFileCompleted() override;
    void onComplete() override;
    void onConnectionFailed() override;

private:
    // Why a prompt departs from the offer; empty when it keeps to it.
    QString offerBreach(QString const& a_name, quint64 a_size) const;

    QString m_refusal;
    unsigned short m_offeredCount = 0;
    // The name of a single-file offer; a several-file offer names none.
    QString m_offeredName;
    unsigned short m_filesPrompted = 0;
    quint64 m_bytesPrompted = 0;
    bool m_acceptSent = false;
    QTimer m_relayWait;
};

} // namespace NZylNetwork::NOscar
