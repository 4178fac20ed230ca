#pragma once

#include "wire.h"
#include "world.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

namespace sandbox::oscar {

// A message kept for a user who was offline when it was sent.
struct StoredMessage
{
    QString from;
    QString to;
    quint64 cookie = 0;
    // The value of the sender's TLV 0x0002, as it came.
    QByteArray messageData;
    quint32 sentAt = 0;
};

// A 04/0B a client sent for a message it received.
struct Acknowledgement
{
    QString by;
    QString sender;
    quint64 cookie = 0;
    quint16 channel = 0;
};

// A rendezvous block (TLV 0x0005 of a channel-2 04/06) as a client sent it.
struct RelayedRendezvous
{
    QString from;
    QString to;
    quint64 cookie = 0;
    QByteArray block;
};

// One user of a 03/0B.
struct PresenceBlock
{
    QString uin;
    quint32 status = 0;
    QByteArray iconHash;
    QString statusText;
    QString mood;
    // TLV 0x000A, the user's external address, when not 0.
    quint32 address = 0;
};

// The BOS server's messaging world: messages between its users (delivered,
// stored while the recipient is offline, refused for unknown ones), offline
// delivery, presence among the users whose lists hold each other,
// authorisation requests and answers, the echo bot, and what tests inject.
// The world's offline texts are stored from the start, and its waiting
// authorisation requests reach their recipient at each sign-on until it
// answers them.
class MessagingWorld
{
public:
    // Sends a SNAC to every connection signed on as the uin.
    using SendTo = std::function<void(QString const& a_uin, Snac const& a_snac)>;
    // Sends a SNAC to the connection that sent the SNAC being handled.
    using Reply = std::function<void(Snac const& a_snac)>;

    MessagingWorld(World& a_world, SendTo a_sendTo);

    // Families 0x0003, 0x0004 and the authorisation SNACs of 0x0013 from
    // a_uin; false for a SNAC it does not take.
    bool onSnac(QString const& a_uin, Snac const& a_snac, Reply const& a_reply);
    // a_uin's session is ready (after 0B/02), its status changed (01/1E),
    // or its last connection went.
    void onSignedOn(QString const& a_uin);
    void onStatusChanged(QString const& a_uin);
    void onSignedOff(QString const& a_uin);
    // The SNACs injected to reach a_uin before its next 0B/02, handed over once.
    QList<Snac> takeEarly(QString const& a_uin);

    // The seconds since 1970 a stored message is stamped with.
    void setClock(std::function<quint32()> a_clock) { m_clock = std::move(a_clock); }
    QList<StoredMessage> const& stored() const { return m_stored; }
    QList<Acknowledgement> const& acknowledgements() const { return m_acknowledgements; }
    // Every channel-2 rendezvous received, in order; those to an online user
    // are relayed to it as a 04/07 with the block unchanged, except that a
    // sender address set puts TLV 0x0004 with it into accepts and into
    // proposals without TLV 0x0010, and a relayed port set replaces the
    // proposed port.
    QList<RelayedRendezvous> const& rendezvous() const { return m_rendezvous; }
    void setSenderAddress(std::optional<quint32> a_address) { m_senderAddress = a_address; }
    void setRelayedPort(std::optional<quint16> a_port) { m_relayedPort = a_port; }
    // Whether a user's presence carries its external address, as ICQ's
    // does; on by default.
    void setUserAddressesShown(bool a_shown) { m_userAddressesShown = a_shown; }
    // Shown in place of the address a user's BOS connection came from, as
    // behind a carrier's NAT whose pool gives each connection an address.
    void setShownAddress(std::optional<quint32> a_address) { m_shownAddress = a_address; }
    // Held, an accept is recorded but reaches its user only at the release:
    // the time it takes through a busy server, in which a stranger may
    // connect to the sender's listener.
    void setAcceptsHeld(bool a_held) { m_acceptsHeld = a_held; }
    int heldAccepts() const { return int(m_heldAccepts.size()); }
    void releaseAccepts();
    // A channel-2 04/07 from a_from carrying a_block as its rendezvous.
    void injectRendezvous(QString const& a_from, QString const& a_to, quint64 a_cookie, QByteArray const& a_block);
    // The TLVs of a rendezvous block after its header, in order.
    static QList<QPair<quint16, QByteArray>> rendezvousTlvs(QByteArray const& a_block);

    // What bots are told: each rendezvous a user sends, and each channel-1
    // text that reaches an online user.
    using RendezvousWatcher = std::function<void(RelayedRendezvous const& a_rendezvous)>;
    using TextWatcher = std::function<void(QString const& a_from, QString const& a_to)>;
    void setRendezvousWatcher(RendezvousWatcher a_watcher) { m_rendezvousWatcher = std::move(a_watcher); }
    void setTextWatcher(TextWatcher a_watcher) { m_textWatcher = std::move(a_watcher); }

    // What tests, bots and other stand-ins make a signed-on user receive.
    // A channel-1 text of a_charset (2 UTF-16BE) from any uin.
    void injectText(QString const& a_from, QString const& a_to, QByteArray const& a_text, quint16 a_charset = 2);
    // A hostile server's flood: a_count such texts, all written before the
    // recipient can read the first.
    void injectFlood(QString const& a_from, QString const& a_to, int a_count, QByteArray const& a_text);
    // A channel-2 message: a proposal of a_capability whose service data
    // (TLV 0x2711) is a_messageBlock, with TLV 0x2712 when a_charset is set.
    void injectChannel2(QString const& a_from, QString const& a_to, QUuid const& a_capability,
        QByteArray const& a_messageBlock, std::optional<QByteArray> const& a_charset = std::nullopt);
    // A single-file offer (the file-send capability); with a_endpoint, to be
    // fetched from that IPv4 address and port.
    void injectFileOffer(QString const& a_from, QString const& a_to, quint64 a_cookie, QString const& a_fileName,
        quint32 a_size, std::optional<QPair<quint32, quint16>> const& a_endpoint = std::nullopt);
    void injectTyping(QString const& a_from, QString const& a_to, quint16 a_kind);
    // One 03/0B holding every block, in order.
    void injectPresence(QString const& a_to, QList<PresenceBlock> const& a_blocks);
    // a_snac reaches a_uin's next session just before its 0B/02.
    void injectBeforeReady(QString const& a_uin, Snac const& a_snac);

    // The little-endian ICQ message block of a channel-2 text: the plug-in
    // GUID a_plugin, message type 1, the text with its closing zero, and
    // the colours and a_formatGuid when given.
    static QByteArray icqMessageBlock(
        QUuid const& a_plugin, QByteArray const& a_text, QString const& a_formatGuid = {});
    static QByteArray presenceBytes(PresenceBlock const& a_block);

private:
    void onMessage(QString const& a_uin, Snac const& a_snac, Reply const& a_reply);
    void relayRendezvous(QString const& a_from, QString const& a_to, quint64 a_cookie, QByteArray const& a_block);
    QByteArray rewrittenRendezvous(QByteArray const& a_block) const;
    void onOfflineRequest(QString const& a_uin, Snac const& a_snac, Reply const& a_reply);
    void onAcknowledgement(QString const& a_uin, Snac const& a_snac);
    void onTyping(QString const& a_uin, Snac const& a_snac);
    void onAuthorisation(QString const& a_uin, Snac const& a_snac);
    void deliver(QString const& a_from, QString const& a_to, quint64 a_cookie, QByteArray const& a_messageData,
        std::optional<quint32> a_sentAt);
    void sendUnsolicited(QString const& a_to, quint16 a_family, quint16 a_subtype, QByteArray const& a_body);
    bool isOnline(QString const& a_uin) const;
    // The users whose lists hold a_uin, and those a_uin's list holds.
    QList<User*> watchersOf(QString const& a_uin);
    QList<User*> contactsOf(QString const& a_uin);
    PresenceBlock presenceOf(User const& a_user) const;

    World& m_world;
    SendTo m_sendTo;
    std::function<quint32()> m_clock;
    QList<StoredMessage> m_stored;
    QList<Acknowledgement> m_acknowledgements;
    QList<RelayedRendezvous> m_rendezvous;
    std::optional<quint32> m_senderAddress;
    std::optional<quint16> m_relayedPort;
    bool m_userAddressesShown = true;
    std::optional<quint32> m_shownAddress;
    bool m_acceptsHeld = false;
    QList<RelayedRendezvous> m_heldAccepts;
    RendezvousWatcher m_rendezvousWatcher;
    TextWatcher m_textWatcher;
    QMap<QString, QList<Snac>> m_early;
    quint32 m_unsolicited = 0;
    quint64 m_botCookie = 0;
};

} // namespace sandbox::oscar
