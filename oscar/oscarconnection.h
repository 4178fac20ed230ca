#pragma once

#include "oscarheaders.h"
#include "requests/oscarquery.h"

#include <zyl/network/baseconnection.h>

#include <QDateTime>
#include <QHash>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

namespace NZylNetwork::NOscar {

class CDefaultRequest;
class CFileTransferRequest;
class COpenConnectionRequest;
class COscarAvatarConnection;
class COscarContactList;
class CSetStatusRequest;

// The OSCAR session of one account: the counters that number what it sends,
// the routing of each received packet to the query waiting for its request
// id or to the default handler, the BOS socket and its end, the server-side
// list store with its reports to the account, and the list edits.
class COscarConnection : public CBaseConnection
{
    Q_OBJECT
    // It reports what the server tells unasked through the base's reports.
    friend class CDefaultRequest;

public:
    // Where initSequreId draws from.
    using RandomSource = std::function<quint32()>;

    // A Qt child of the protocol.
    COscarConnection(IAccountInternal* a_account, CBaseProtocol* a_protocol);
    ~COscarConnection() override;

    // A uin one of the plug-in's protocols accepts.
    bool isValidUin(QString const& a_uin) const override;
    void requestAutorization(QString const& a_uin, QString const& a_reason) override;
    // An OSCAR server checks no more than the first 8 characters.
    QString password() const override;
    // The server-side list's store: at 100,000 contacts freeing its entries
    // one by one took a fifth of a second after the event loop.
    void leaveToProcessEnd(std::function<void(std::shared_ptr<void const>)> const& a_keep) override;

    // Each answers the current value and advances it; never reset. The FLAP
    // sequence alone gets new random starts.
    quint16 nextSequreId();
    // The first of a connection object is 0.
    quint32 nextSnacRequestId();
    // The sequence of ICQ meta requests; the first is 1.
    quint16 nextIcqRequestId();
    // The store's next free id; all ones without a store.
    int nextContactListItemId();
    // The cookie of the next message; the first is 1.
    quint64 nextMessageCookie();
    // Default QRandomGenerator::global(); takes effect at the next initSequreId.
    void setRandomSource(RandomSource a_source);

    // The status word of the status the kernel asked for.
    unsigned int targetStatusWord() const;
    // The mood of the planned extended status; null when none is planned.
    QString targetXStatusMood() const;
    // The planned extended status's header, then a blank and its text when
    // it has one.
    QString targetXStatusText() const;

    // "host:port" of the login server and the proxy, as the settings say.
    QString loginServer() const { return loginServerString(); }
    QNetworkProxy sessionProxy() const { return proxy(); }

    // Null while offline and during sign-on.
    OscarSocket* socket() const;
    // Null before the first sign-on.
    COscarContactList* contactList() const;
    // The own IPv4 address as the server sees it; 0 while offline.
    void setExternalIp(unsigned int a_address) { m_externalIp = a_address; }
    unsigned int externalIp() const { return m_externalIp; }

    // A contact's external IPv4 address as its user info gave it, while it
    // is online; 0 when not known or a_address is 0. At most
    // kMaxContactAddresses are kept.
    static constexpr int kMaxContactAddresses = 200000;
    void setContactAddress(QString const& a_uin, unsigned int a_address);
    unsigned int contactAddress(QString const& a_uin) const { return m_contactAddresses.value(a_uin); }

    // A contact's status word as the kernel's status; all ones is offline.
    void setContactStatusWord(QString const& a_uin, unsigned int a_word);
    // Offline messages now when online; else error 9 for the all-ones cookie
    // and a retry kOfflineRetryMs later, one retry timer however often asked.
    void requestOfflineMessages() override;

    // Replies with a_requestId and of a_family go to a_query until it
    // unregisters; CInvalidImplementationException, with nothing changed,
    // when a live query holds the id.
    void registerRequest(COscarQuery* a_query, quint32 a_requestId, quint16 a_family);
    void unregisterRequest(quint32 a_requestId);
    // The live query registered for the packet's request id and family;
    // else, for an own-information update that shows the status a waiting
    // change asks for, that change.
    COscarQuery* handlerFor(OscarPacket const& a_packet);
    // To the query that waits for it, else to the default handler, else dropped.
    void processPacket(OscarPacket* a_packet);
    // Takes every packet that no registered query claims.
    void setDefaultHandler(COscarQuery* a_handler);
    // The BOS socket of a signed-on session, taken over with its signals.
    void adoptSocket(OscarSocket* a_socket);
    // A person the directory found, for the account.
    void reportContactFound(QHash<QString, QVariant> const& a_info);

    // An outgoing transfer the user accepted: kept under its cookie and
    // offered to the account.
    void onFileTransfer(CFileTransferRequest* a_request);
    // A rendezvous packet of the file-transfer kind: to the transfer of its
    // cookie when its peer sent it; a proposal of a new cookie makes an
    // incoming transfer; anything else is dropped.
    void onFileTransfer(OscarPacket* a_packet);
    // A rendezvous cookie for a new transfer: 8 random bytes of the system's
    // secure source, neither 0 nor held by an open transfer, so that no one
    // can guess a transfer's cookie from another's.
    quint64 nextTransferCookie() const;
    // The host of the rendezvous proxy: the account's "fileProxyHost", else
    // the service's own.
    QString fileProxyHost() const;
    // Not supported: a query, child of a_request, that fails with 11.
    CQuery* sendTransferParams(CFileTransferRequest* a_request);

    // A server that does not close the session this long after the close
    // frame has the socket aborted.
    static constexpr int kDisconnectTimeoutMs = 15000;
    static constexpr int kOfflineRetryMs = 3000;
    // Packets kept while signing on, beyond which a hostile server's flood
    // is dropped.
    static constexpr std::size_t kMaxEarlyPackets = 1000;

public slots:
    // One packet off the socket that signals it.
    void onNewPacket();
    void initSequreId();
    // The sign-on's callback: its BOS socket becomes the session's.
    void onReady();
    void checkOfflines();

protected:
    CQuery* connect() override;
    void disconnect(quint64 a_cookie) override;
    CQuery* createChangeStatusRequest() override;
    CQuery* createChangeExStatusRequest() override;
    CQuery* createAddGroupRequest(QString const& a_name) override;
    CQuery* createRenameGroupRequest(QVariant const& a_gid, QString const& a_name, QString const& a_oldName) override;
    CQuery* createRemoveGroupRequest(QVariant const& a_gid) override;
    CQuery* createAddContactRequest(QString const& a_uin, QVariant const& a_gid, QString const& a_caption) override;
    CQuery* createModifyContactRequest(QString const& a_uin, QHash<QString, QVariant> const& a_props) override;
    CQuery* createMoveContactRequest(QString const& a_uin, QVariant const& a_toGid, QVariant const& a_fromGid) override;
    CQuery* createRemoveContactRequest(QString const& a_uin, QVariant const& a_gid) override;
    CMessageSendQuery* createSendMessageRequest(
        QString const& a_uin, QHash<QString, QVariant> const& a_record) override;
    // No offer without a session.
    CBaseRequest* createSendFilesRequest(QString const& a_uin, QStringList const& a_files) override;
    CQuery* createSearchRequest(QHash<QString, QVariant> const& a_criteria, quint16 a_page) override;
    CQuery* createAvatarRequest(QString const& a_uin) override;
    CQuery* createUploadAvatarRequest(QByteArray const& a_image) override;
    CQuery* createSetInfoRequest(QHash<QString, QVariant> const& a_info) override;
    void authorizeContact(QString const& a_uin, bool a_grant, QString const& a_reason) override;

protected slots:
    // Ends the session once the BOS socket is unconnected.
    virtual void onConnectionStateChanged();

private slots:
    void onNewEntry(NZylNetwork::NOscar::_LIST_ENTRY* a_entry);
    void onEntryModified(NZylNetwork::NOscar::_LIST_ENTRY* a_entry);
    void onEntryRemoved(NZylNetwork::NOscar::_LIST_ENTRY* a_entry);
    void onDisconnectTimeout();
    // What came before the session was ready, to its unsolicited handler.
    void replayEarlyPackets();
    void onRequestDestroyed();
    // The sign-on's status SNAC failed; a refusal leaves the server's default.
    void onSignOnStatusFailed();

private:
    struct Registration
    {
        QPointer<COscarQuery> query;
        quint16 family = 0;
    };

    CQuery* failing(NErrors::ProtocolErrors a_code);
    // Messages, presence, typing, list pushes and authorisation requests that
    // reach the sign-on before 0B/02 are kept for the session.
    bool keepsUntilReady(OscarPacket const& a_packet) const;
    // The server closed the session: leave it as the user would.
    void closeByServer();
    // The code that stops a list edit before it is made: 9, 6, or 0 to go on.
    NErrors::ProtocolErrors listEditBlocker() const;
    void newContactList();
    // The clock read once for the packet in hand.
    QDateTime packetArrival();
    // The live avatar connection, made with its service request when there is none.
    COscarAvatarConnection* avatarConnection();
    // The avatar connection goes with the session that opened it.
    void closeAvatarConnection();
    // Deletes the transfers still open and empties the table.
    void freeTransfers();

    quint16 m_sequence = 0;
    quint32 m_snacRequestId = 0;
    quint16 m_icqRequestId = 1;
    RandomSource m_random;
    QHash<quint32, Registration> m_requests;
    OscarSocket* m_socket = nullptr;
    QPointer<COscarQuery> m_defaultHandler;
    QPointer<CSetStatusRequest> m_pendingStatus;
    // A status change was sent in this session: the sign-on's status is past.
    bool m_statusChangedSinceSignOn = false;
    QPointer<COpenConnectionRequest> m_openRequest;
    std::unique_ptr<COscarContactList> m_contactList;
    QDateTime m_packetArrival;
    quint64 m_pendingDisconnect = 0;
    QTimer m_disconnectTimer;
    quint64 m_messageCookie = 1;
    unsigned int m_externalIp = 0;
    QHash<QString, unsigned int> m_contactAddresses;
    QTimer m_offlineRetry;
    std::vector<std::unique_ptr<OscarPacket>> m_earlyPackets;
    QPointer<COscarAvatarConnection> m_avatar;
    QHash<quint64, QPointer<CFileTransferRequest>> m_transfers;
};

} // namespace NZylNetwork::NOscar
