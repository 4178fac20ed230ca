#pragma once

#include "directory.h"
#include "frameserver.h"
#include "messagingworld.h"
#include "world.h"

namespace sandbox::oscar {

class IconServer;
class LoginServer;

// The BOS server: the sign-on with a cookie the login server issued, the
// session's set-up handshake (each request answered with its request id;
// the user counts as online after 0B/02), the status the user sets, and the
// server-side list of family 0x0013 (the list in parts, edits applied to the
// world, changes pushed), the redirect to the icon server (01/04) and the
// directory of family 0x0015. The client's close frame ends the connection.
class BosServer : public FrameServer
{
    Q_OBJECT
public:
    // a_world and a_login outlive the server.
    BosServer(World& a_world, LoginServer& a_login, QObject* a_parent = nullptr);

    // Items per 13/06 part; 0 sends the list in one part.
    void setListPartSize(int a_items) { m_partSize = a_items; }
    // Answers 13/04 with 13/0F, "the list has not changed".
    void setListUnchanged(bool a_unchanged) { m_unchanged = a_unchanged; }
    // The result code of every edit; a non-zero code leaves the world as it is.
    void setEditResult(quint16 a_code) { m_editResult = a_code; }
    // The next a_count deletions are refused with a_code while the other
    // edits of their SNACs and groups go through, as a server may refuse
    // the deletion half of a move and apply its addition.
    void refuseDeletions(int a_count, quint16 a_code)
    {
        m_refusedDeletions = a_count;
        m_deletionRefusal = a_code;
    }
    // Each status reply is followed in the same write by an unsolicited
    // 01/0F that gives a_address as the user's external address, as some
    // servers send it; 0 sends none.
    void setAddressAfterStatus(quint32 a_address) { m_addressAfterStatus = a_address; }
    // 01/1E is applied and never answered with 01/0F, as servers exist that
    // do so.
    void setStatusUnanswered(bool a_unanswered) { m_statusUnanswered = a_unanswered; }
    // 01/1E is answered with 01/0F under a request id of the server's own,
    // not the one of the 01/1E, as servers exist that do so.
    void setStatusAnsweredUnsolicited(bool a_unsolicited) { m_statusAnsweredUnsolicited = a_unsolicited; }
    // The rate reply 01/07 cut to its first a_bytes bytes; -1 sends it whole.
    void setRateReplyCut(int a_bytes) { m_rateReplyCut = a_bytes; }
    // No message of the day 01/13 after the versions reply, and no 0B/02
    // after client ready, as servers exist that send neither.
    void setNoMotd(bool a_none) { m_noMotd = a_none; }
    void setNoReadyReport(bool a_none) { m_noReadyReport = a_none; }
    // The message of the day comes after client ready instead of after the
    // versions reply, as some servers send it.
    void setLateMotd(bool a_late) { m_lateMotd = a_late; }

    // How 01/04 is answered: the icon server's bare host and a cookie, or
    // one of the faulty forms.
    enum class ServiceReply
    {
        Plain,
        HostWithPort,
        NoCookie,
        NoAddress,
    };
    // The icon server that 01/04 names; its uploads reach the owner's
    // watchers as 03/0B with the new icon hash. It outlives this server.
    void setIconServer(IconServer* a_icons);
    void setServiceReply(ServiceReply a_reply) { m_serviceReply = a_reply; }
    Directory& directory() { return m_directory; }

    // Sends a_snac to every connection signed on as a_uin.
    void sendTo(QString const& a_uin, Snac const& a_snac);
    // A change of a_uin's list made elsewhere (13/08 add, 13/09 change, 13/0A
    // delete), applied to the world and pushed with a_requestId.
    void push(QString const& a_uin, quint16 a_subtype, ListItem const& a_item, quint32 a_requestId);

    MessagingWorld& messaging() { return m_messaging; }

    static QByteArray itemBytes(ListItem const& a_item);
    // The body of a 13/06 part: version 0, the count, the items as
    // itemBytes writes them and the list's time of last change.
    static QByteArray listPartBody(QList<QByteArray> const& a_items, quint32 a_stamp);
    // The whole items of a_bytes, up to the first one cut short.
    static QList<ListItem> readItems(QByteArray const& a_bytes);

protected:
    static constexpr quint32 kLoopbackAddress = 0x7F000001;

    void onFrame(Client& a_client, Frame const& a_frame, Snac const* a_snac) override;
    void onDisconnected(Client& a_client) override;

private:
    void onSignOn(Client& a_client, Frame const& a_frame);
    void onListSnac(Client& a_client, Snac const& a_snac);
    // The handshake and status SNACs; false for a SNAC they do not cover.
    bool onSessionSnac(Client& a_client, Snac const& a_snac);
    void reply(Client& a_client, Snac const& a_request, quint16 a_family, quint16 a_subtype, QByteArray const& a_body);
    void sendUnsolicited(Client& a_client, quint16 a_family, quint16 a_subtype, QByteArray const& a_body);
    void sendMotd(Client& a_client);
    QByteArray selfInfo(Client const& a_client, quint32 a_address = kLoopbackAddress) const;
    void sendList(Client& a_client, quint32 a_requestId);
    void apply(QString const& a_uin, quint16 a_subtype, ListItem const& a_item);
    // 01/04 and the directory's family 0x0015; false for a SNAC they do not cover.
    bool onServiceSnac(Client& a_client, Snac const& a_snac);
    void onPictureChanged(QString const& a_uin, QByteArray const& a_hash);

    World& m_world;
    LoginServer& m_login;
    int m_partSize = 0;
    bool m_unchanged = false;
    quint16 m_editResult = 0;
    int m_refusedDeletions = 0;
    quint16 m_deletionRefusal = 0;
    int m_rateReplyCut = -1;
    bool m_noMotd = false;
    bool m_noReadyReport = false;
    bool m_lateMotd = false;
    bool m_statusUnanswered = false;
    bool m_statusAnsweredUnsolicited = false;
    quint32 m_addressAfterStatus = 0;
    quint32 m_unsolicited = 0;
    MessagingWorld m_messaging;
    Directory m_directory;
    IconServer* m_icons = nullptr;
    ServiceReply m_serviceReply = ServiceReply::Plain;
};

} // namespace sandbox::oscar
