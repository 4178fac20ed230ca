#pragma once

#include "parsers/mailruparser.h"

#include <zyl/network/baseconnection.h>

#include <QHash>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>

class QTimerEvent;

namespace NZylNetwork::NMailRu {

class CAcceptFilesRequest;
class CHeldListEdit;
class CLoginRequest;
class CMailRuContactList;
class CMrimListIntake;
class CMrimFileTransferRequest;
class CMrimQuery;
class CMrimSocket;
class CRosterEditQuery;
struct MrimContactListBody;
struct MrimContactListItem;

// One MRIM account's connection: it signs on through the login server,
// routes each received packet to the query registered under its sequence
// number, else to the default handler, numbers the packets sent, announces
// the own presence, mirrors the server contact list, keeps the typing
// notices and reports the end of the socket.
class CMailRuConnection : public CBaseConnection
{
    Q_OBJECT
public:
    // A Qt child of the protocol.
    CMailRuConnection(IAccountInternal* a_account, CBaseProtocol* a_protocol);
    ~CMailRuConnection() override;

    // A uin the protocol accepts as an account uin.
    bool isValidUin(QString const& a_uin) const override;
    void requestAutorization(QString const& a_uin, QString const& a_reason) override;

    // The socket of the session, taken over (a Qt child from now on) with
    // its signals; sign-on makes one when there is none.
    void useSocket(CMrimSocket* a_socket);
    CMrimSocket* socket() const;
    // The query that takes every packet no registered query claims.
    void setDefaultHandler(CMrimQuery* a_handler);
    // Null before the first sign-on.
    CMailRuContactList* contactList() const;
    // The server's list goes into the mirror a slice of records per turn of
    // the event loop, so that a list of 100,000 contacts holds the thread
    // for no turn longer than one slice. The packets that came after it wait
    // in the socket until it is in, so that they still come after it.
    void takeList(MrimContactListBody a_body);
    // The server's list is in the mirror: held edits go out, the account hears.
    void onListArrived();
    // The mirror's next free group number; 0xFFFFFFFF without a mirror.
    quint32 nextGroupId() const;

    // "host[:port]" of the picture server, and the web-mail login's base
    // link: the account's own setting, else the service's.
    QString avatarHost() const;
    QString webMailUrl() const;

    // The status word of the status the account is going to, with the
    // extended status the account chose.
    quint32 targetStatus() const;
    // A contact's presence as the server reports it.
    void setContactStatus(QString const& a_uin, quint32 a_word, QString const& a_id, QString const& a_title,
        QString const& a_description);

    using CBaseConnection::loginServerString;
    using CBaseConnection::onAuthRequestReceived;
    using CBaseConnection::onContactFound;
    using CBaseConnection::onMessageReceived;
    using CBaseConnection::proxy;
    using CBaseConnection::setContactInfo;

    // Each answers the next value; the first is 1. Never reset.
    quint32 nextSequenceNum();
    quint64 nextMessageCookie();
    quint32 nextTransferCookie();

    // CInvalidImplementationException when a live query holds the number.
    void registerRequest(quint32 a_sequence, CMrimQuery* a_query);
    void unregisterRequest(quint32 a_sequence);
    // To the registered query, else the default handler, else dropped.
    void processPacket(XPacket<CMailRuParser>* a_packet);

    // File transfers. The offer of an outgoing request, which enters the
    // table; a query that fails with 9 without a server connection.
    CQuery* sendFileTransferRequest(CMrimFileTransferRequest* a_request);
    // The acknowledgement of an incoming request with a_code; the caller
    // starts it.
    CAcceptFilesRequest* acceptReceiveFiles(CMrimFileTransferRequest* a_request, quint32 a_code);
    // An offer (0x1026) goes to the incoming request of its peer and cookie,
    // else makes a new one; an acknowledgement (0x1027) goes to the
    // outgoing request of its peer and cookie, else is dropped. Without a
    // cookie, the value's exception.
    void onFileTransferRequest(XPacket<CMailRuParser>* a_packet);

    // A typing packet from the contact: the notice stays on until 10 s
    // after the last one, or until a message from the contact.
    void onContactTyping(QString const& a_uin);
    void onMessageFrom(QString const& a_uin);

    static constexpr int kTypingNoticeMs = 10000;
    // The records of the server's list, and the packets held behind it,
    // taken in one turn.
    static constexpr int kListRecordsPerTurn = 500;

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
    CBaseRequest* createSendFilesRequest(QString const& a_uin, QStringList const& a_files) override;
    CQuery* createSearchRequest(QHash<QString, QVariant> const& a_criteria, quint16 a_page) override;
    CQuery* createAvatarRequest(QString const& a_uin) override;
    // The own avatar cannot be uploaded: 11.
    CQuery* createUploadAvatarRequest(QByteArray const& a_image) override;
    // The own information cannot be saved: 10.
    CQuery* createSetInfoRequest(QHash<QString, QVariant> const& a_info) override;
    void authorizeContact(QString const& a_uin, bool a_grant, QString const& a_reason) override;
    void timerEvent(QTimerEvent* a_event) override;

private slots:
    void onSocketConnected();
    void onNewPacket();
    // The next slice of the list being taken, else of the packets held
    // behind it.
    void onListTurn();
    void onConnectionStateChanged();
    void sendPing();
    void onNewItem(MrimContactListItem* a_item);
    void onItemModified(MrimContactListItem* a_item);
    void onItemRemoved(MrimContactListItem* a_item);
    void onItemMoved(MrimContactListItem* a_item, quint32 a_oldGroupId);
    void onLoginFailed();
    // A fetched avatar: {"avatar": the picture} for its address.
    void onMrimAvatarReceived();
    // The transfer that emitted complete() leaves the table.
    void onRequestCompleted();

private:
    CQuery* failing(NErrors::ProtocolErrors a_code);
    // At most a_count of the packets waiting in the socket, none while a
    // list is being taken; the next turn takes more.
    void takeWaitingPackets(int a_count);
    void takeListSlice();
    void dropList();
    QString settingOr(char const* a_key, char const* a_fallback) const;
    // The edit a_make answers from the list; 9 without a socket or before
    // the sign-on; held until the list is in when it is still on its way.
    CQuery* listEdit(std::function<CQuery*(CMailRuContactList const&)> const& a_make);
    // A new edit with the operation a_choose picks, or 8 when its entries
    // are not in the list.
    CQuery* rosterEdit(bool a_found, std::function<void(CRosterEditQuery&)> const& a_choose);
    // The id of the extended-status icon the account chose; empty for none.
    QString extendedStatusId() const;
    CQuery* statusRequest(quint32 a_word, QString const& a_id);
    // The server's logout (0x1013) came before the end of the connection.
    bool serverSaidGoodbye() const;
    // Forgets the socket that has ended, and with it the default handler;
    // a_report tells the account.
    void endSocket(bool a_report);
    // Every query still waiting for a reply fails: none will come.
    void failWaitingQueries();
    void startTimerFor(QString const& a_uin);
    void killTimerFor(QString const& a_uin);

    // A transfer's place in the table: its direction, peer and cookie, so
    // that a peer's packet never reaches another peer's transfer, nor an
    // offer one of our own offers.
    struct TransferKey
    {
        int direction;
        QString peer;
        quint32 cookie;

        bool operator==(TransferKey const& a_other) const;
    };
    friend uint qHash(TransferKey const& a_key, uint a_seed);
    void enterTransfer(CMrimFileTransferRequest* a_request);

    CMrimSocket* m_socket = nullptr;
    quint64 m_pendingDisconnect = 0;
    quint32 m_sequence = 0;
    QPointer<CMrimQuery> m_defaultHandler;
    QHash<quint32, QPointer<CMrimQuery>> m_requests;
    CMailRuContactList* m_contactList = nullptr;
    // The server's list of this sign-on has come.
    bool m_listIn = false;
    std::unique_ptr<CMrimListIntake> m_listIntake;
    QTimer m_listTurn;
    QList<QPointer<CHeldListEdit>> m_heldEdits;
    QPointer<CLoginRequest> m_login;
    // The sign-on's failure has been reported; the end of its socket is not.
    bool m_quietClose = false;
    quint64 m_messageCookie = 0;
    quint32 m_transferCookie = 0;
    QHash<QString, int> m_typingTimers;
    QHash<TransferKey, QPointer<CMrimFileTransferRequest>> m_transfers;
};

} // namespace NZylNetwork::NMailRu
