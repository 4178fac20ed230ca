#include "loginserver.h"

#include <QCryptographicHash>
#include <QHostAddress>
#include <QRandomGenerator>
#include <QTcpSocket>

namespace sandbox::oscar {

namespace {

constexpr quint16 kLoginFamily = 0x0017;
constexpr quint16 kLoginRequest = 0x0002;
constexpr quint16 kLoginReply = 0x0003;
constexpr quint16 kKeyRequest = 0x0006;
constexpr quint16 kKeyReply = 0x0007;
constexpr quint16 kUinTlv = 0x0001;
constexpr quint16 kAddressTlv = 0x0005;
constexpr quint16 kCookieTlv = 0x0006;
constexpr quint16 kErrorTlv = 0x0008;
constexpr quint16 kHashTlv = 0x0025;
constexpr quint16 kUnknownUin = 0x0001;
constexpr quint16 kWrongPassword = 0x0005;
constexpr quint16 kBlocked = 0x0018;
constexpr int kPasswordChecked = 8;

QByteArray randomBytes(int a_size)
{
    QByteArray bytes(a_size, '\0');
    for (char& byte : bytes)
        byte = char(QRandomGenerator::global()->bounded(256));
    return bytes;
}

QByteArray expectedHash(QByteArray const& a_key, QString const& a_password)
{
    QByteArray const inner
        = QCryptographicHash::hash(a_password.left(kPasswordChecked).toLatin1(), QCryptographicHash::Md5);
    return QCryptographicHash::hash(a_key + inner + QByteArray("AOL Instant Messenger (SM)"), QCryptographicHash::Md5);
}

} // namespace

LoginServer::LoginServer(World const& a_world, QObject* a_parent)
    : QObject(a_parent)
    , m_world(a_world)
{
    connect(&m_server, &QTcpServer::newConnection, this, &LoginServer::onNewConnection);
}

bool LoginServer::listen(quint16 a_port)
{
    return m_server.listen(QHostAddress::LocalHost, a_port);
}

bool LoginServer::takeCookie(QByteArray const& a_cookie)
{
    return m_cookies.remove(a_cookie);
}

void LoginServer::onNewConnection()
{
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        m_clients.insert(socket, Client());
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_clients.remove(socket);
            socket->deleteLater();
        });
        send(socket, 1, u32(1));
    }
}

void LoginServer::onReadyRead(QTcpSocket* a_socket)
{
    Client& client = m_clients[a_socket];
    client.reader.feed(a_socket->readAll());
    Frame frame;
    while (client.reader.next(&frame)) {
        ReceivedFrame received;
        received.channel = frame.channel;
        bool const isSnac = frame.channel == 2 && readSnac(frame.body, &received.snac);
        m_received << received;
        if (frame.channel == 4) {
            a_socket->disconnectFromHost();
            return;
        }
        if (isSnac && received.snac.family == kLoginFamily)
            onSnac(a_socket, received.snac);
    }
}

void LoginServer::onSnac(QTcpSocket* a_socket, Snac const& a_snac)
{
    Client& client = m_clients[a_socket];
    if (a_snac.subtype == kKeyRequest) {
        client.key = QByteArray::number(QRandomGenerator::global()->bounded(1000000000u));
        sendSnac(a_socket, kKeyReply, a_snac.requestId, u16(quint16(client.key.size())) + client.key);
    } else if (a_snac.subtype == kLoginRequest) {
        sendSnac(a_socket, kLoginReply, a_snac.requestId, loginReply(readTlvs(a_snac.body), client.key));
    }
}

QByteArray LoginServer::loginReply(Tlvs const& a_request, QByteArray const& a_key)
{
    QByteArray const uin = a_request.value(kUinTlv);
    User const* user = m_world.user(QString::fromUtf8(uin));
    QByteArray reply = tlv(kUinTlv, uin);
    if (!user)
        return reply + tlv(kErrorTlv, u16(kUnknownUin));
    if (user->blocked)
        return reply + tlv(kErrorTlv, u16(kBlocked));
    if (a_key.isEmpty() || a_request.value(kHashTlv) != expectedHash(a_key, user->password))
        return reply + tlv(kErrorTlv, u16(kWrongPassword));
    QByteArray const cookie = randomBytes(kCookieSize);
    m_cookies.insert(cookie);
    return reply + tlv(kAddressTlv, m_bosAddress.toLatin1()) + tlv(kCookieTlv, cookie);
}

void LoginServer::send(QTcpSocket* a_socket, quint8 a_channel, QByteArray const& a_body)
{
    Frame frame;
    frame.channel = a_channel;
    frame.sequence = m_clients[a_socket].sequence++;
    frame.body = a_body;
    a_socket->write(frameBytes(frame));
}

void LoginServer::sendSnac(QTcpSocket* a_socket, quint16 a_subtype, quint32 a_requestId, QByteArray const& a_body)
{
    Snac snac;
    snac.family = kLoginFamily;
    snac.subtype = a_subtype;
    snac.requestId = a_requestId;
    snac.body = a_body;
    send(a_socket, 2, snacBytes(snac));
}

} // namespace sandbox::oscar
