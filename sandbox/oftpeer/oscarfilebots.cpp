/*
 * Runs the file bots of a messaging world by reacting to two watchers, one for relayed rendezvous
 * blocks and one for texts. A proposal to a "receive" bot makes a peer connect to the sender,
 * after which an acceptance is injected in the bot's name. A text to a "send" bot makes a peer
 * listen on loopback, after which a file offer with its port is injected. The peers are children
 * of this object and are cleared out when the next transfer starts.
 */
#include "oscarfilebots.h"

#include "messagingworld.h"
#include "oftpeer.h"
#include "world.h"

#include <QtEndian>

namespace NSandbox {

using namespace sandbox::oscar;
using sandbox::oftpeer::OftPeer;

namespace {

constexpr quint16 kProposal = 0;
constexpr quint16 kAccept = 2;
// The cookie and the capability that an accept repeats.
constexpr int kCookieAndCapability = 24;
constexpr quint16 kInternalAddressTlv = 0x0003;
constexpr quint16 kVerifiedAddressTlv = 0x0004;
constexpr quint16 kPortTlv = 0x0005;
constexpr quint16 kViaProxyTlv = 0x0010;
constexpr quint16 kServiceDataTlv = 0x2711;
constexpr int kCookieAt = 2;
// The bots' cookies stand apart from the clients' random ones.
constexpr quint64 kFirstCookie = 0x5A594C0000000000ull;

} // namespace

COscarFileBots::COscarFileBots(World& a_world, MessagingWorld& a_messaging)
    : m_world(a_world)
    , m_messaging(a_messaging)
    , m_cookie(kFirstCookie)
{
    // Both callbacks capture this object, so it must be alive whenever the messaging world calls
    // them.
    m_messaging.setRendezvousWatcher([this](RelayedRendezvous const& a_rendezvous) { onRendezvous(a_rendezvous); });
    m_messaging.setTextWatcher([this](QString const& a_from, QString const& a_to) { onText(a_from, a_to); });
}

QString COscarFileBots::offeredName()
{
    return QStringLiteral("privet.txt");
}

QByteArray COscarFileBots::offeredContent()
{
    return QByteArrayLiteral("Hello from the demo world: this file came over OSCAR.\n");
}

// An unknown user is no bot; the kind must match exactly.
bool COscarFileBots::isBot(QString const& a_uin, QString const& a_kind) const
{
    User const* const user = m_world.user(a_uin);
    return user && user->files == a_kind;
}

// Only a first proposal straight from the sender is taken: the bot does not
// meet anyone at the proxy.
void COscarFileBots::onRendezvous(RelayedRendezvous const& a_rendezvous)
{
    // A usable block has at least 10 bytes, 2 of type and 8 of cookie; accepts and other types are
    // passed over.
    QByteArray const& block = a_rendezvous.block;
    if (!isBot(a_rendezvous.to, QStringLiteral("receive")) || block.size() < kCookieAt + 8
        || readU16(block, 0) != kProposal)
        return;
    QByteArray address;
    QByteArray port;
    bool offer = false;
    bool viaProxy = false;
    for (auto const& [type, value] : MessagingWorld::rendezvousTlvs(block)) {
        if (type == kInternalAddressTlv)
            address = value;
        else if (type == kPortTlv)
            port = value;
        offer = offer || type == kServiceDataTlv;
        viaProxy = viaProxy || type == kViaProxyTlv;
    }
    // The address must be a 4-byte IPv4 one and the port 2 bytes, as both are decoded at those
    // widths below.
    if (!offer || viaProxy || address.size() != 4 || port.size() != 2)
        return;
    dropClosedPeers();
    // The empty script makes a plain receiver that acknowledges, takes the bytes and says done.
    auto* const peer = new OftPeer({}, this);
    peer->connectTo(
        QHostAddress(qFromBigEndian<quint32>(address.constData())), qFromBigEndian<quint16>(port.constData()));
    // As a client does once it is connected: the sender serves nobody
    // before the acceptance, which the server stamps with the address the
    // bot connects from.
    m_messaging.injectRendezvous(a_rendezvous.to, a_rendezvous.from, a_rendezvous.cookie,
        u16(kAccept) + block.mid(kCookieAt, kCookieAndCapability) + tlv(0x0012, u16(2))
            + tlv(kVerifiedAddressTlv, u32(QHostAddress(QHostAddress::LocalHost).toIPv4Address())));
}

void COscarFileBots::onText(QString const& a_from, QString const& a_to)
{
    if (!isBot(a_to, QStringLiteral("send")))
        return;
    dropClosedPeers();
    auto* const peer = new OftPeer({}, this);
    // Incremented first, so each offer gets its own cookie, the first being kFirstCookie + 1.
    quint64 const cookie = ++m_cookie;
    QByteArray const content = offeredContent();
    // Listening comes before the offer, because the offer names the port it yields.
    if (!peer->listen(QHostAddress::LocalHost, cookie, offeredName(), content)) {
        delete peer;
        return;
    }
    // The roles turn round: the bot that got the text is now the sender.
    m_messaging.injectFileOffer(a_to, a_from, cookie, offeredName(), quint32(content.size()),
        qMakePair(QHostAddress(QHostAddress::LocalHost).toIPv4Address(), peer->port()));
}

// Deletion waits for the event loop. A peer still waiting for its first connection does not count
// as closed and stays.
void COscarFileBots::dropClosedPeers()
{
    for (OftPeer* const peer : findChildren<OftPeer*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (peer->wasClosed())
            peer->deleteLater();
    }
}

} // namespace NSandbox
