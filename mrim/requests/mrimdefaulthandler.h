#pragma once

#include "requests/mrimquery.h"

#include <QHash>
#include <QString>
#include <QVariant>

namespace NZylNetwork::NMailRu {

// The handler of every packet no waiting query claims, by its command code;
// also the base of the queries that await answers, so that an answer is
// first handled as the same packet unasked would be. It sends nothing and
// never ends by itself; the errors its handlers record are what the
// connection reports when the server connection ends.
class CMrimDefaultHandler : public CMrimQuery
{
    Q_OBJECT
public:
    explicit CMrimDefaultHandler(CMailRuConnection* a_session);

    void start() override;
    // Unregisters the packet's seq, then runs the handler of its command;
    // a command without one is ignored.
    void onResponse(XPacket<CMailRuParser>* a_packet) override;

    // Starts the socket's ping timer with the period the server names.
    void handleHello(XPacket<CMailRuParser>* a_packet);
    void handleLoginAsk(XPacket<CMailRuParser>* a_packet);
    // 3 for the reason "Invalid login", else 16.
    void handleLoginReject(XPacket<CMailRuParser>* a_packet);
    // 13 when the account signed on elsewhere.
    void handleLogout(XPacket<CMailRuParser>* a_packet);
    // The server said goodbye (0x1013) before the connection ended.
    bool loggedOut() const { return m_loggedOut; }
    void handleUserStatus(XPacket<CMailRuParser>* a_packet);
    // Hands the list to the connection, which merges it into its mirror,
    // passes on each contact's presence and reports the list loaded.
    void handleContactList(XPacket<CMailRuParser>* a_packet);
    // Acknowledges every message (0x1011), then passes on the authorisation
    // request, the typing notice or the text; a message without text is
    // dropped.
    void handleMessage(XPacket<CMailRuParser>* a_packet);
    // 16 for a status other than 0.
    void handleMessageStatus(XPacket<CMailRuParser>* a_packet);
    void handleRosterOperationResult(XPacket<CMailRuParser>* a_packet);
    // Passes the text on and deletes the message on the server (0x101E). A
    // message whose sender is no MRIM address is neither passed on nor
    // deleted, so that it is not lost unseen.
    void handleOfflineAsk(XPacket<CMailRuParser>* a_packet);
    // The own information is read and kept to itself.
    void handleUserInfo(XPacket<CMailRuParser>* a_packet);
    // Each found record reaches the account; 16 when nothing was found.
    void handleAnketaInfo(XPacket<CMailRuParser>* a_packet);
    // Unread mail (a count above 0) makes a mail request, which asks for
    // the web-mail key and is then offered to the account.
    void handleMailboxStatus(XPacket<CMailRuParser>* a_packet);
    // Offers (0x1026) and acknowledgements (0x1027) go to the connection's
    // transfers.
    void handleFileTransferRequest(XPacket<CMailRuParser>* a_packet);

    // A found record as the kernel's properties, with "uin" made of
    // "Username" and "Domain".
    static QHash<QString, QVariant> mailruProp2Internal(QHash<QString, QVariant> const& a_record);
    // The property key of a server field; empty for an unknown field.
    static QString keyToProp(QString const& a_name);

    static constexpr char kInvalidLoginReason[] = "Invalid login";
    static constexpr quint32 kLogoutElsewhere = 0x10;

protected:
    // Handles the answer as any packet, then ends the request: failed on
    // the errors its handler found, else complete.
    void endWithAnswer(XPacket<CMailRuParser>* a_packet);

private:
    bool m_loggedOut = false;
};

} // namespace NZylNetwork::NMailRu
