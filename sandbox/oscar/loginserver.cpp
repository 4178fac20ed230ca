/*
 * Signs users on in two steps over one connection. A key request leaves a random key in the
 * Client, and the login request that follows is checked against a hash over that key and the
 * password in the World. A login that passes gets the BOS address and a cookie, which stays in
 * m_cookies until takeCookie redeems it.
 */
#include "loginserver.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

#include <algorithm>

namespace sandbox::oscar {

namespace {

constexpr quint16 kLoginFamily = 0x0017;
constexpr quint16 kLoginRequest = 0x0002;
constexpr quint16 kLoginReply = 0x0003;
constexpr quint16 kKeyRequest = 0x0006;
constexpr quint16 kKeyReply = 0x0007;
constexpr quint16 kUinTlv = 0x0001;
constexpr quint16 kAddressTlv = 0x0005;
constexpr quint16 kErrorTlv = 0x0008;
constexpr quint16 kHashTlv = 0x0025;
constexpr quint16 kUnknownUin = 0x0001;
constexpr quint16 kWrongPassword = 0x0005;
constexpr quint16 kBlocked = 0x0018;
// What an ICQ account's login checks of its password; a screen name's
// login checks all of it.
constexpr int kIcqPasswordChecked = 8;

QByteArray randomBytes(int a_size)
{
    QByteArray bytes(a_size, '\0');
    for (char& byte : bytes)
        byte = char(QRandomGenerator::global()->bounded(256));
    return bytes;
}

bool isIcqNumber(QString const& a_uin)
{
    // The empty check is needed because all_of holds for an empty range.
    return !a_uin.isEmpty() && std::all_of(a_uin.begin(), a_uin.end(), [](QChar a_char) { return a_char.isDigit(); });
}

QByteArray expectedHash(QByteArray const& a_key, User const& a_user)
{
    // For an ICQ number the password "password123" is checked as "password". A client that hashes
    // all eleven characters is refused.
    QString const checked = isIcqNumber(a_user.uin) ? a_user.password.left(kIcqPasswordChecked) : a_user.password;
    QByteArray const inner = QCryptographicHash::hash(checked.toLatin1(), QCryptographicHash::Md5);
    return QCryptographicHash::hash(a_key + inner + QByteArray("AOL Instant Messenger (SM)"), QCryptographicHash::Md5);
}

} // namespace

LoginServer::LoginServer(World const& a_world, QObject* a_parent)
    : FrameServer(a_parent)
    , m_world(a_world)
{
}

QString LoginServer::takeCookie(QByteArray const& a_cookie)
{
    return m_cookies.take(a_cookie);
}

void LoginServer::onFrame(Client& a_client, Frame const& a_frame, Snac const* a_snac)
{
    if (a_frame.channel == 4) {
        if (!m_keepsConnection)
            close(a_client);
        return;
    }
    if (!a_snac || a_snac->family != kLoginFamily)
        return;
    Snac reply;
    reply.family = kLoginFamily;
    reply.requestId = a_snac->requestId;
    if (a_snac->subtype == kKeyRequest) {
        // Up to nine decimal digits. Another key request replaces the key, so a hash over the
        // earlier one no longer matches.
        a_client.key = QByteArray::number(QRandomGenerator::global()->bounded(1000000000u));
        reply.subtype = kKeyReply;
        reply.body = u16(quint16(a_client.key.size())) + a_client.key;
        sendSnac(a_client, reply);
    } else if (a_snac->subtype == kLoginRequest) {
        reply.subtype = kLoginReply;
        reply.body = loginReply(readTlvs(a_snac->body), a_client.key);
        sendSnac(a_client, reply);
    }
}

QByteArray LoginServer::loginReply(Tlvs const& a_request, QByteArray const& a_key)
{
    QByteArray const uin = a_request.value(kUinTlv);
    User const* user = m_world.user(QString::fromUtf8(uin));
    QByteArray reply = tlv(kUinTlv, uin);
    if (!user)
        return reply + tlv(kErrorTlv, u16(kUnknownUin));
    // The order of the checks decides the error: a blocked user is told so even with a wrong
    // password, and m_refusal is reached just by logins that passed everything else.
    if (user->blocked)
        return reply + tlv(kErrorTlv, u16(kBlocked)) + (m_blockedGetsAddress ? admission(user->uin) : QByteArray());
    // Without a key request first the key is empty, and the login fails whatever hash it carries.
    if (a_key.isEmpty() || a_request.value(kHashTlv) != expectedHash(a_key, *user))
        return reply + tlv(kErrorTlv, u16(kWrongPassword));
    if (m_refusal != 0)
        return reply + tlv(kErrorTlv, u16(m_refusal));
    return reply + admission(user->uin);
}

QByteArray LoginServer::admission(QString const& a_uin)
{
    QByteArray const cookie = randomBytes(kCookieSize);
    m_cookies.insert(cookie, a_uin);
    // This list keeps the cookie after takeCookie has removed it from m_cookies.
    m_issued << cookie;
    return tlv(kAddressTlv, m_bosAddress.toLatin1()) + tlv(kCookieTlv, cookie);
}

} // namespace sandbox::oscar
