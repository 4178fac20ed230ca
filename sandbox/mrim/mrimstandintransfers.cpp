#include "mrimstandin.h"

#include "mrimfilepeer.h"

#include <QTcpSocket>

namespace NSandbox::NMrim {

namespace {

constexpr quint32 kOffer = 0x1026;
constexpr quint32 kAcknowledgement = 0x1027;
constexpr int kUlSize = 4;
constexpr quint32 kAccepted = 1;
constexpr quint32 kUnicodeList = 1;
constexpr char kLoopbackPrefix[] = "127.0.0.1:";

QByteArray utf8List(QString const& a_text)
{
    return lps(a_text.toUtf8());
}

// "name;size;name;size;" as names with their sizes.
QList<QPair<QString, quint32>> offeredFiles(QString const& a_list)
{
    QStringList const parts = a_list.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    QList<QPair<QString, quint32>> files;
    // The names and sizes are taken in pairs, and a last name without a size is left out: "a;5;b;"
    // gives only a with 5. A size that is not a number becomes 0.
    for (int index = 0; index + 1 < parts.size(); index += 2)
        files << qMakePair(parts.at(index), parts.at(index + 1).toUInt());
    return files;
}

// The first loopback port of "host:port;host:port;"; 0 without one: the
// bot's peer reaches only loopback.
quint16 loopbackPort(QString const& a_addresses)
{
    // The prefix has 10 characters, but sizeof also counts the closing zero and gives 11, hence
    // the minus 1 that leaves just the port digits.
    for (QString const& address : a_addresses.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        if (address.startsWith(QLatin1String(kLoopbackPrefix)))
            return quint16(address.mid(int(sizeof(kLoopbackPrefix)) - 1).toUInt());
    }
    return 0;
}

// The peers of transfers that have ended go.
void dropClosedPeers(QObject* a_owner)
{
    // deleteLater leaves the deletion to the event loop, so a closed peer can be found here again
    // before it goes; asking twice does no harm.
    for (CMrimFilePeer* const peer : a_owner->findChildren<CMrimFilePeer*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (peer->wasClosed())
            peer->deleteLater();
    }
}

} // namespace

void CMrimStandIn::relayTransfer(int a_index, WirePacket const& a_packet)
{
    Client const& sender = m_clients.at(a_index);
    WireReader reader(a_packet.body);
    quint32 status = 0;
    QByteArray to;
    bool const acknowledgement = a_packet.msg == kAcknowledgement;
    // An acknowledgement has a status in front of the address and an offer does not, so the status
    // is read only for the former. Reading in the wrong order would take the status for the
    // address length.
    if (!sender.signedOn || (acknowledgement && !reader.ul(status)) || !reader.lps(to))
        return;
    MrimUser const* const bot = m_world.user(QString::fromLatin1(to));
    // Such a user is played here and needs no client. Acknowledgements addressed to it end at this
    // point.
    if (bot && bot->files == QLatin1String("receive")) {
        if (!acknowledgement)
            takeOffer(sender.address, bot->address, a_packet.body.mid(kUlSize + to.size()));
        return;
    }
    // The body before the peer field stays, the peer becomes the sender.
    int const peerAt = acknowledgement ? kUlSize : 0;
    // With a 10-byte address an offer continues at 0 + 4 + 10 = 14 and an acknowledgement at 4 + 4
    // + 10 = 18. Only the address field is swapped; its length may change with the sender's name.
    QByteArray const body
        = a_packet.body.left(peerAt) + lps(sender.address.toLatin1()) + a_packet.body.mid(peerAt + kUlSize + to.size());
    pushTo(QString::fromLatin1(to), a_packet.msg, body);
}

void CMrimStandIn::pushTo(QString const& a_to, quint32 a_msg, QByteArray const& a_body)
{
    // Without a signed-on client the packet is dropped: unlike text messages, transfer packets are
    // not kept.
    for (Client const& client : m_clients) {
        if (client.signedOn && client.address == a_to)
            client.socket->write(packet(0, a_msg, a_body));
    }
}

void CMrimStandIn::injectFileOffer(QString const& a_from, QString const& a_to, quint32 a_cookie, quint32 a_total,
    QString const& a_files, QString const& a_addresses)
{
    pushOffer(a_from, a_to, a_cookie, a_total, a_files, a_addresses, false);
}

void CMrimStandIn::pushOffer(QString const& a_from, QString const& a_to, quint32 a_cookie, quint32 a_total,
    QString const& a_files, QString const& a_addresses, bool a_unicode)
{
    // Without a unicode list a single zero stands in its place, which reads as a string of length
    // 0, so the addresses remain the third field.
    QByteArray const unicode = a_unicode ? lps(ul(kUnicodeList) + lps(a_files, true)) : ul(0);
    // takeOffer reads these three strings in the same order: plain list, unicode block, addresses.
    QByteArray const params = lps(a_files, false) + unicode + utf8List(a_addresses);
    pushTo(a_to, kOffer, lps(a_from, false) + ul(a_cookie) + ul(a_total) + lps(params));
}

void CMrimStandIn::setOfferLie(OfferLie a_lie)
{
    // The lie holds for later offers too, until it is set again. An empty name, a size of 0 and an
    // absent total each mean that the true value is used.
    m_offerLie = std::move(a_lie);
}

void CMrimStandIn::injectFileAck(QString const& a_from, QString const& a_to, quint32 a_status, quint32 a_cookie)
{
    pushTo(a_to, kAcknowledgement, ul(a_status) + lps(a_from, false) + ul(a_cookie) + lps(QByteArray()));
}

QString CMrimStandIn::offeredFileName()
{
    return QStringLiteral("privet.txt");
}

QByteArray CMrimStandIn::offeredFileContent()
{
    return QByteArrayLiteral("Hello from the demo world: this file came over MRIM.\n");
}

void CMrimStandIn::takeOffer(QString const& a_from, QString const& a_bot, QByteArray const& a_body)
{
    WireReader reader(a_body);
    quint32 cookie = 0;
    quint32 total = 0;
    QByteArray params;
    if (!reader.ul(cookie) || !reader.ul(total) || !reader.lps(params))
        return;
    WireReader block(params);
    QByteArray files;
    QByteArray unicode;
    QByteArray addresses;
    if (!block.lps(files) || !block.lps(unicode) || !block.lps(addresses))
        return;
    // The unicode list, when there is one, names the files as the sender
    // knows them.
    WireReader unicodeBlock(unicode);
    // An empty unicode field makes the first read fail, and a mark other than 1 fails the
    // comparison; both fall back to the plain list in Windows-1251.
    quint32 mark = 0;
    QByteArray unicodeFiles;
    QString const names = unicodeBlock.ul(mark) && mark == kUnicodeList && unicodeBlock.lps(unicodeFiles)
        ? decoded(unicodeFiles, true)
        : decoded(files, false);
    quint16 const port = loopbackPort(QString::fromUtf8(addresses));
    // An offer without a loopback address is dropped with no acknowledgement, as is one whose
    // fields cannot be read.
    if (port == 0)
        return;
    // The acceptance goes out before the fetch starts and repeats the sender's cookie, which ties
    // it to the offer.
    pushTo(a_from, kAcknowledgement, ul(kAccepted) + lps(a_bot.toLatin1()) + ul(cookie) + lps(QByteArray()));
    dropClosedPeers(this);
    (new CMrimFilePeer(a_bot, this))->fetch(port, offeredFiles(names));
}

void CMrimStandIn::offerFile(QString const& a_bot, QString const& a_to)
{
    dropClosedPeers(this);
    auto* const peer = new CMrimFilePeer(a_bot, this);
    // The peer has to listen before the offer is built, because the offer carries its address. If
    // that fails, no offer is sent.
    if (!peer->listen()) {
        delete peer;
        return;
    }
    QByteArray content = offeredFileContent();
    QString const name = m_offerLie.name.isEmpty() ? offeredFileName() : m_offerLie.name;
    quint64 const size = m_offerLie.size != 0 ? m_offerLie.size : quint64(content.size());
    // The content is padded with dots or cut to the claimed size: the true 53 bytes become 60 with
    // seven dots, or 10 by cutting. A claim above kLargestServed is not filled, so the offer then
    // names more than is served.
    if (size <= kLargestServed)
        content = content.leftJustified(int(size), '.', true);
    peer->serve(name, content);
    // The extra entries come before the real file, with size 0. Two of them for a 5-byte file "a"
    // give "0-a;0;1-a;0;a;5;".
    QString files;
    for (int extra = 0; extra < m_offerLie.extraEntries; ++extra)
        files += QStringLiteral("%1-%2;0;").arg(extra).arg(name);
    files += QStringLiteral("%1;%2;").arg(name).arg(size);
    // The unicode list is added only when the name is replaced. An absent total falls back to the
    // size, cut to 32 bits.
    pushOffer(a_bot, a_to, ++m_nextBotCookie, m_offerLie.total.value_or(quint32(size)), files,
        peer->address() + QLatin1Char(';'), !m_offerLie.name.isEmpty());
}

} // namespace NSandbox::NMrim
