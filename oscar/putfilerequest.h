#pragma once

#include "filetransferrequest.h"

#include <QList>
#include <QTimer>

class QTcpServer;

namespace NZylNetwork::NOscar {

// Files we send a contact: accepted at once, it listens and proposes its
// address, or joins the proxy relay the contact proposes. Nothing is sent
// on a connection to the listener before the contact's acceptance has come
// through the server, and then only to the one connection from the address
// the server gives for the contact, a connection from elsewhere being
// refused as soon as the address is known; where it gives none, none or
// more than one connection came from there by the acceptance, or one was
// turned away from a full list, it proposes a proxy relay of its own
// instead.
// A connection whose first answer lacks the offer's cookie is closed and
// the listener waits on. The listener closes once the contact is served,
// when the offer ends, or when it times out.
class CPutFileRequest : public CFileTransferRequest
{
    Q_OBJECT
public:
    // At most this many connections wait to be served, each for so long,
    // and a served one answers the first prompt within that time; the
    // offer waits so long for its recipient.
    static constexpr int kMaxWaitingPeers = 4;
    static constexpr int kPeerWaitMs = 60000;
    static constexpr int kOfferWaitMs = 600000;

    CPutFileRequest(QString const& a_uin, COscarConnection* a_session);

    void onResponse(OscarPacket* a_packet) override;
    qint64 writeFileData(QIODevice* a_device) override;
    void resumeFile(unsigned int a_count) override;
    void startSendFile() override;

public slots:
    void onAccepted(QString const& a_folder) override;
    void onConnectionStateChanged() override;
    void onNewConnection();

private slots:
    void onPeerConfirmed();
    void onPeerRefused();
    void onAnswerTimeout();
    void onOfferTimeout();
    void closeListener();

private:
    void onRecipientAccepted(OscarPacket const& a_packet);
    bool isRecipientAddress(QTcpSocket const* a_socket) const;
    void hold(QTcpSocket* a_socket);
    void dropWaiting(QTcpSocket* a_socket);
    void serveWaitingPeer();
    void proposeRelay();

    QTcpServer* m_pServer = nullptr;
    // Connections not served yet, the oldest first.
    QList<QTcpSocket*> m_waiting;
    bool m_recipientAccepted = false;
    // Where the server says the recipient is: the contact's user info at
    // the offer, else the acceptance's address; 0 when it did not say.
    unsigned int m_recipientAddress = 0;
    // Connections from the recipient's address not judged yet, the turned
    // away among them.
    int m_fromRecipient = 0;
    // A connection was turned away before the address was known.
    bool m_turnedAway = false;
    // The files go through a relay of our own.
    bool m_viaRelay = false;
    // The offer as it stood, for a fresh start after a refused peer.
    QStringList m_offeredNames;
    QStringList m_offeredPaths;
    QTimer m_offerTimer;
    QTimer m_answerTimer;
};

} // namespace NZylNetwork::NOscar
