#pragma once

#include "mrimwire.h"
#include "mrimworld.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QTcpServer>

#include <optional>

class QTcpSocket;

namespace NSandbox::NMrim {

// A stand-in MRIM server on the loopback address. It records every packet
// each connection sends, answers a command with the packets scripted for it
// (each carrying the seq of the packet it answers), pushes unsolicited
// packets with seq 0, and plays the fault scripted for a command instead of
// or around its answer. Commands without a script get the server's own
// answers from its world: the hello answer with the ping period, the login
// checked against the users (then the user's list and the messages kept
// for the user), the presence of each user passed on to every online user
// whose list holds that user, messages and authorisation requests passed
// between users (kept for a known user who is offline), the echo bots'
// answers, the file bots' transfers, list edits applied to the user's list, searches over the users,
// the unread mail after the login and the web-mail key, and the file
// offers and acknowledgements relayed to the user they name.
class CMrimStandIn : public QObject
{
    Q_OBJECT
public:
    struct Reply
    {
        quint32 msg;
        QByteArray body;
    };

    enum class Fault
    {
        // Closes the connection instead of answering.
        Close,
        // Answers nothing.
        Silence,
        // Sends n bytes that form no packet instead of the answer.
        Garbage,
        // Answers n ms later.
        Delay,
        // Writes the answer in pieces of n bytes.
        Pieces,
    };

    explicit CMrimStandIn(QObject* a_parent = nullptr);

    // On 127.0.0.1; port 0 takes a free one.
    bool listen(quint16 a_port = 0);
    // Stops listening and closes every connection, as a server that stops;
    // listen() on the same port starts it again, with the same world.
    void stop();
    quint16 port() const;
    // "127.0.0.1:port".
    QString address() const;

    // The users, masks and ping period the server's own answers use.
    void setWorld(MrimWorld a_world);
    MrimWorld& world();
    // The reason of every refused login.
    void setRejectReason(QByteArray const& a_reason);
    // The list the user gets after the login.
    QByteArray contactListBody(QString const& a_address) const;
    // After each login, in place of the user's list, one as anyone on the
    // path of the plain TCP can send it: a_groups groups of the mask, each
    // field 0 or empty, and no contacts; with the mask "u" a group takes 4
    // bytes. A count of 0 sends the user's own list again.
    void setCraftedList(QString const& a_groupMask, quint32 a_groups);

    void answer(quint32 a_command, QList<Reply> a_replies);
    void fault(quint32 a_command, Fault a_fault, int a_amount = 0);
    // To every open connection.
    void push(quint32 a_msg, QByteArray const& a_body);
    void push(QByteArray const& a_bytes);
    void push(int a_connection, quint32 a_msg, QByteArray const& a_body);
    void closeConnections();

    // A typing notice (0x1009, flag 0x400) from a_from to a_to, if online.
    void injectTyping(QString const& a_from, QString const& a_to);
    // A text message (0x1009) from any address to a_to, if online.
    void injectMessage(QString const& a_from, QString const& a_to, QString const& a_text);
    // A hostile server's flood: a_count such messages, all written before
    // the recipient can read the first.
    void injectFlood(QString const& a_from, QString const& a_to, int a_count, QString const& a_text);
    // An offline message of any layout for a_to: sent at once when a_to is
    // online and after each of a_to's sign-ons until deleted; its id.
    quint64 injectOffline(QString const& a_to, QByteArray const& a_text);
    // The messages kept for a_to, as they go out.
    QList<QByteArray> offlineTexts(QString const& a_to) const;
    enum class OfflineLayout
    {
        // Headers, an empty line and the Base64 text, lines ending in LF.
        Plain,
        // The text as the first part of multipart/alternative, LF lines.
        Multipart,
        // As real servers write them: mail headers with a date, flags and a
        // transfer encoding, lines ending in CRLF.
        Mail,
    };
    // The layout of the messages kept from now on.
    void setOfflineLayout(OfflineLayout a_layout);
    // After each login, the own information (0x1015) as real servers send
    // it: its pairs followed by one empty text that has no value.
    void setUserInfoTrailingField(bool a_trailing);
    // Accepts connections and then neither reads nor answers anything.
    void setSilent(bool a_silent);
    // The next a_count logins get no answer, as from a server that has just
    // started and cannot yet look its users up.
    void setLoginsUnanswered(int a_count) { m_loginsUnanswered = a_count; }
    // A contact's removal (0x1019 with the removed flag) is never answered,
    // as a server exists that falls over on it; other edits are.
    void setRemovalUnanswered(bool a_unanswered) { m_removalUnanswered = a_unanswered; }

    // A file offer (0x1026) from any address to every connection of a_to:
    // the cookie, the total, the Windows-1251 file list, no unicode block,
    // and the UTF-8 address list, each text as given.
    void injectFileOffer(QString const& a_from, QString const& a_to, quint32 a_cookie, quint32 a_total,
        QString const& a_files, QString const& a_addresses);
    // An acknowledgement (0x1027) from any address to every connection of
    // a_to.
    void injectFileAck(QString const& a_from, QString const& a_to, quint32 a_status, quint32 a_cookie);

    // What a "send" bot offers.
    static QString offeredFileName();
    static QByteArray offeredFileContent();
    // How a "send" bot's offer departs from the truth; by default it does
    // not. A name of its own goes in a unicode file list too.
    struct OfferLie
    {
        // The name the file is offered and served under; empty: its own.
        QString name;
        // The size of its entry, and up to kLargestServed the bytes served
        // (its content, padded); 0: its own.
        quint64 size = 0;
        // The offer's total; unset: the entries' sum, held in 32 bits.
        std::optional<quint32> total;
        // Entries of no size listed before it ("0-name", "1-name", ...),
        // never served.
        int extraEntries = 0;
    };
    static constexpr quint64 kLargestServed = 4 * 1024 * 1024;
    void setOfferLie(OfferLie a_lie);

    // A new-mail notice (0x1048) to every connection of a_to.
    void pushNewMail(QString const& a_to, quint32 a_unread, QString const& a_sender, QString const& a_subject);
    // Searches are answered with a_status alone, as the server answers when
    // its database fails (2) or the user searches too often (3); none
    // answers from the world again, status 0 when nobody matches.
    void setSearchFailure(std::optional<quint32> a_status) { m_searchFailure = a_status; }
    // Mail keys (0x1025) answer status 0 from now on, or again the key.
    void setMailKeyRefused(bool a_refused);
    // The web-mail key the stand-in hands out: it holds "&", "+", "/" and "=".
    static QString mailKey();

    int connectionCount() const;
    // The packets the connection (in order of arrival) has sent so far.
    QList<WirePacket> received(int a_connection) const;

signals:
    void packetReceived(int a_connection, quint32 a_msg);

private:
    struct FaultScript
    {
        Fault fault;
        int amount;
    };
    struct OfflineMessage
    {
        quint64 id;
        QString to;
        QByteArray text;
    };
    struct Client
    {
        QTcpSocket* socket = nullptr;
        QByteArray pending;
        QList<WirePacket> received;
        // Set by an accepted login.
        QString address;
        bool signedOn = false;
        quint32 status = 0;
        QByteArray xStatusId;
        QByteArray xStatusTitle;
        QByteArray xStatusDescription;
    };

    void onNewConnection();
    void onReadyRead(int a_index);
    void onDisconnected(int a_index);
    void handle(int a_index, WirePacket const& a_packet);
    void serve(int a_index, WirePacket const& a_packet);
    void signOn(int a_index, WirePacket const& a_packet);
    void changeStatus(int a_index, WirePacket const& a_packet);
    // The user's presence to every online user whose list holds it.
    void announce(int a_index);
    QByteArray statusBody(Client const& a_client) const;
    Client const* onlineClient(QString const& a_address) const;
    MrimUser* knownUser(QString const& a_address);

    // Messages, in mrimstandinmessages.cpp.
    void relayMessage(int a_index, WirePacket const& a_packet);
    // A 0x1009 to every connection of a_to; false when a_to is offline.
    bool deliver(QString const& a_to, quint32 a_flags, QString const& a_from, QByteArray const& a_rest);
    void keepOffline(QString const& a_from, QString const& a_to, QByteArray const& a_text);
    void sendOffline(QTcpSocket* a_socket, OfflineMessage const& a_message);
    void sendKeptMessages(int a_index);
    void forgetOffline(WirePacket const& a_packet);

    // File offers and acknowledgements between users, with the peer field
    // rewritten to the sender, in mrimstandintransfers.cpp.
    void relayTransfer(int a_index, WirePacket const& a_packet);
    void pushTo(QString const& a_to, quint32 a_msg, QByteArray const& a_body);
    void pushOffer(QString const& a_from, QString const& a_to, quint32 a_cookie, quint32 a_total,
        QString const& a_files, QString const& a_addresses, bool a_unicode);
    // The file bots: a "receive" bot accepts
    // the offer a_body (after its peer field) and fetches its files, a
    // "send" bot offers its file to a_to.
    void takeOffer(QString const& a_from, QString const& a_bot, QByteArray const& a_body);
    void offerFile(QString const& a_bot, QString const& a_to);

    // Search and mail, in mrimstandinservices.cpp.
    void search(int a_index, WirePacket const& a_packet);
    void sendMailKey(int a_index, WirePacket const& a_packet);
    void sendMailboxStatus(int a_index);
    void sendUserInfo(int a_index);

    // List edits, in mrimstandinedits.cpp.
    void addEntry(int a_index, WirePacket const& a_packet);
    void modifyEntry(int a_index, WirePacket const& a_packet);
    void send(QTcpSocket* a_socket, QByteArray const& a_bytes, int a_pieceSize);

    QTcpServer m_server;
    QList<Client> m_clients;
    QHash<quint32, QList<Reply>> m_answers;
    QHash<quint32, FaultScript> m_faults;
    MrimWorld m_world;
    QByteArray m_rejectReason = QByteArrayLiteral("Invalid login");
    QList<OfflineMessage> m_offline;
    quint64 m_nextOfflineId = 1;
    quint32 m_nextMessageId = 1;
    quint32 m_nextBotCookie = 0;
    OfflineLayout m_offlineLayout = OfflineLayout::Plain;
    bool m_userInfoTrailingField = false;
    bool m_silent = false;
    bool m_removalUnanswered = false;
    int m_loginsUnanswered = 0;
    bool m_mailKeyRefused = false;
    std::optional<quint32> m_searchFailure;
    OfferLie m_offerLie;
    QString m_craftedGroupMask;
    quint32 m_craftedGroups = 0;
};

} // namespace NSandbox::NMrim
