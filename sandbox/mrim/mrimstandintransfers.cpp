#include "mrimstandin.h"

#include <QTcpSocket>

namespace NSandbox::NMrim {

namespace {

constexpr quint32 kOffer = 0x1026;
constexpr quint32 kAcknowledgement = 0x1027;
constexpr int kUlSize = 4;

QByteArray utf8List(QString const& a_text)
{
    return lps(a_text.toUtf8());
}

} // namespace

void CMrimStandIn::relayTransfer(int a_index, WirePacket const& a_packet)
{
    Client const& sender = m_clients.at(a_index);
    WireReader reader(a_packet.body);
    quint32 status = 0;
    QByteArray to;
    bool const acknowledgement = a_packet.msg == kAcknowledgement;
    if (!sender.signedOn || (acknowledgement && !reader.ul(status)) || !reader.lps(to))
        return;
    // The body before the peer field stays, the peer becomes the sender.
    int const peerAt = acknowledgement ? kUlSize : 0;
    QByteArray const body
        = a_packet.body.left(peerAt) + lps(sender.address.toLatin1()) + a_packet.body.mid(peerAt + kUlSize + to.size());
    pushTo(QString::fromLatin1(to), a_packet.msg, body);
}

void CMrimStandIn::pushTo(QString const& a_to, quint32 a_msg, QByteArray const& a_body)
{
    for (Client const& client : m_clients) {
        if (client.signedOn && client.address == a_to)
            client.socket->write(packet(0, a_msg, a_body));
    }
}

void CMrimStandIn::injectFileOffer(QString const& a_from, QString const& a_to, quint32 a_cookie, quint32 a_total,
    QString const& a_files, QString const& a_addresses)
{
    QByteArray const params = lps(a_files, false) + ul(0) + utf8List(a_addresses);
    pushTo(a_to, kOffer, lps(a_from, false) + ul(a_cookie) + ul(a_total) + lps(params));
}

void CMrimStandIn::injectFileAck(QString const& a_from, QString const& a_to, quint32 a_status, quint32 a_cookie)
{
    pushTo(a_to, kAcknowledgement, ul(a_status) + lps(a_from, false) + ul(a_cookie) + lps(QByteArray()));
}

} // namespace NSandbox::NMrim
