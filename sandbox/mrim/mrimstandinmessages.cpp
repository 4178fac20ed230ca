/*
 * Passes messages between signed-on clients and keeps text for users who have no client signed on.
 * relayMessage first tells the sender whether the addressee exists, then echoes, offers a file,
 * delivers or keeps, depending on the user. The inject methods bring in messages without a sending
 * client. Sending a kept message does not remove it from m_offline; it stays until forgetOffline
 * is given its id.
 */
#include "mrimstandin.h"

#include <QTcpSocket>
#include <QtEndian>

namespace NSandbox::NMrim {

namespace {

constexpr quint32 kRelayedMessage = 0x1009;
constexpr quint32 kRelayStatus = 0x1012;
constexpr quint32 kKeptMessage = 0x101D;
constexpr quint32 kRelayDelivered = 0;
// The server's answer for an address it does not know.
constexpr quint32 kRelayNoUser = 0x8001;
constexpr quint32 kRelayAuthorize = 0x08;
constexpr quint32 kRelayTyping = 0x400;
constexpr quint32 kRelayWithoutText = 0xC040;
constexpr int kKeptIdSize = 8;
constexpr char kKeptBoundary[] = "standin-part";

QByteArray keptIdBytes(quint64 a_id)
{
    // The id takes eight bytes, lowest first: id 1 is a 1 followed by seven zero bytes.
    // forgetOffline reads the same form back.
    QByteArray bytes(kKeptIdSize, '\0');
    qToLittleEndian(a_id, bytes.data());
    return bytes;
}

// The mail-like text of a message kept for a user who was offline: the text
// bytes are UTF-16LE, as the client sends them.
QByteArray keptText(QString const& a_from, QByteArray const& a_text, CMrimStandIn::OfflineLayout a_layout)
{
    QByteArray const from = "From: " + a_from.toLatin1();
    QByteArray const plain = "Content-Type: text/plain; charset=UTF-16LE\n\n" + a_text.toBase64() + '\n';
    switch (a_layout) {
    case CMrimStandIn::OfflineLayout::Plain:
        break;
    // The text comes first and a fixed HTML part second, so a reader has to pick the right part.
    case CMrimStandIn::OfflineLayout::Multipart: {
        QByteArray const boundary = QByteArray("--") + kKeptBoundary;
        return from + "\nContent-Type: multipart/alternative; boundary=" + kKeptBoundary + '\n' + boundary + '\n'
            + plain + boundary + "\nContent-Type: text/html; charset=UTF-8\n\n" + QByteArray("<p>html</p>").toBase64()
            + '\n' + boundary + "--\n";
    }
    // This layout ends its lines with CRLF and names the base64 encoding in a header; the other
    // two use a bare newline and encode without saying so.
    case CMrimStandIn::OfflineLayout::Mail:
        return from
            + "\r\nDate: Fri, 18 Dec 2026 00:44:33 GMT\r\nX-MRIM-Flags: 00100000\r\n"
              "Content-Type: text/plain; charset=UTF-16LE\r\nContent-Transfer-Encoding: base64\r\n\r\n"
            + a_text.toBase64() + "\r\n";
    }
    return from + '\n' + plain;
}

} // namespace

void CMrimStandIn::relayMessage(int a_index, WirePacket const& a_packet)
{
    Client const& sender = m_clients.at(a_index);
    WireReader reader(a_packet.body);
    quint32 flags = 0;
    QByteArray to;
    // A sender that is not signed on, or a body without flags and address, gets no status at all.
    if (!sender.signedOn || !reader.ul(flags) || !reader.lps(to))
        return;
    // What follows the address starts after 4 bytes of flags, 4 of length and the address itself:
    // for a 10-byte address at offset 18.
    QString const address = QString::fromLatin1(to);
    // The text and RTF fields go on as they came.
    QByteArray const rest = a_packet.body.mid(8 + to.size());
    // Authorization messages branch off before the user is looked up: they get no status and are
    // not kept when nobody is signed on to receive them.
    if (flags & kRelayAuthorize) {
        deliver(address, flags, sender.address, rest);
        return;
    }
    MrimUser const* const user = m_world.user(address);
    QTcpSocket* const socket = sender.socket;
    socket->write(packet(a_packet.seq, kRelayStatus, ul(user ? kRelayDelivered : kRelayNoUser)));
    // Typing notices and the other flags masked here carry no text to echo, answer with a file or
    // keep.
    bool const hasText = !(flags & (kRelayTyping | kRelayWithoutText));
    if (!user)
        return;
    // The echo goes back on the sender's own socket with the addressee's name in the sender field,
    // so it reads as that user's reply.
    if (user->echo) {
        if (hasText)
            socket->write(packet(0, kRelayedMessage, ul(m_nextMessageId++) + ul(flags) + lps(to) + rest));
        return;
    }
    if (user->files == QLatin1String("send")) {
        if (hasText)
            offerFile(address, sender.address);
        return;
    }
    // Keeping is the fallback when no client took the message. Only the first field of the rest,
    // the text, is kept; the RTF is dropped.
    if (!deliver(address, flags, sender.address, rest) && hasText) {
        WireReader text(rest);
        QByteArray bytes;
        text.lps(bytes);
        keepOffline(sender.address, address, bytes);
    }
}

bool CMrimStandIn::deliver(QString const& a_to, quint32 a_flags, QString const& a_from, QByteArray const& a_rest)
{
    bool delivered = false;
    // There is no early exit: a user signed on from two clients gets the message on both, each
    // copy with its own message id.
    for (Client const& client : m_clients) {
        if (!client.signedOn || client.address != a_to)
            continue;
        client.socket->write(
            packet(0, kRelayedMessage, ul(m_nextMessageId++) + ul(a_flags) + lps(a_from.toLatin1()) + a_rest));
        delivered = true;
    }
    return delivered;
}

void CMrimStandIn::keepOffline(QString const& a_from, QString const& a_to, QByteArray const& a_text)
{
    // The layout is applied when the message is stored, so a later setOfflineLayout does not
    // change messages already kept.
    m_offline.append(OfflineMessage { m_nextOfflineId++, a_to, keptText(a_from, a_text, m_offlineLayout) });
}

void CMrimStandIn::sendOffline(QTcpSocket* a_socket, OfflineMessage const& a_message)
{
    a_socket->write(packet(0, kKeptMessage, keptIdBytes(a_message.id) + lps(a_message.text)));
}

void CMrimStandIn::sendKeptMessages(int a_index)
{
    Client const& client = m_clients.at(a_index);
    // The messages stay in the list, so a second call sends again whatever the client has not had
    // deleted.
    for (OfflineMessage const& message : m_offline) {
        if (message.to == client.address)
            sendOffline(client.socket, message);
    }
}

void CMrimStandIn::forgetOffline(WirePacket const& a_packet)
{
    // The body has to be the bare eight-byte id. An id that is not in the list changes nothing.
    if (a_packet.body.size() != kKeptIdSize)
        return;
    quint64 const id = qFromLittleEndian<quint64>(a_packet.body.constData());
    for (int index = 0; index < m_offline.size(); ++index) {
        if (m_offline.at(index).id == id) {
            m_offline.removeAt(index);
            return;
        }
    }
}

void CMrimStandIn::injectTyping(QString const& a_from, QString const& a_to)
{
    deliver(a_to, kRelayTyping, a_from, {});
}

void CMrimStandIn::injectMessage(QString const& a_from, QString const& a_to, QString const& a_text)
{
    // The body holds a text field and no RTF field. The result of deliver is dropped, so a message
    // to a user who is not signed on is lost; injectOffline is the way to have one kept.
    deliver(a_to, 0, a_from, lps(a_text, true));
}

void CMrimStandIn::injectFlood(QString const& a_from, QString const& a_to, int a_count, QString const& a_text)
{
    for (int i = 0; i < a_count; ++i)
        injectMessage(a_from, a_to, a_text);
}

quint64 CMrimStandIn::injectOffline(QString const& a_to, QByteArray const& a_text)
{
    // The text is stored exactly as given, without the layout that keepOffline applies. It is also
    // kept when a signed-on client gets it at once, and the returned id is the one forgetOffline
    // looks for.
    OfflineMessage const message { m_nextOfflineId++, a_to, a_text };
    m_offline.append(message);
    for (Client const& client : m_clients) {
        if (client.signedOn && client.address == a_to)
            sendOffline(client.socket, message);
    }
    return message.id;
}

QList<QByteArray> CMrimStandIn::offlineTexts(QString const& a_to) const
{
    QList<QByteArray> texts;
    for (OfflineMessage const& message : m_offline) {
        if (message.to == a_to)
            texts << message.text;
    }
    return texts;
}

void CMrimStandIn::setOfflineLayout(OfflineLayout a_layout)
{
    m_offlineLayout = a_layout;
}

} // namespace NSandbox::NMrim
