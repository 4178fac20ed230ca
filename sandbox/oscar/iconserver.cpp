/*
 * Serves buddy icons to clients that sign on with a cookie from issueCookie. The sign-on frame
 * trades the cookie for a uin, and SNACs are ignored until that has happened. After it, onFrame
 * answers the set-up requests itself and passes picture requests and uploads to their handlers.
 * Both handlers work on the pictures kept in the shared World, so an upload is what later requests
 * are compared with.
 */
#include "iconserver.h"

#include <QCryptographicHash>
#include <QHostAddress>
#include <QRandomGenerator>

namespace sandbox::oscar {

namespace {

constexpr quint16 kIconGenericFamily = 0x0001;
constexpr quint16 kIconFamily = 0x0010;
constexpr quint16 kIconUpload = 0x0002;
constexpr quint16 kIconUploadReply = 0x0003;
constexpr quint16 kIconRequest = 0x0006;
constexpr quint16 kIconReply = 0x0007;
constexpr int kIconSignonVersionSize = 4;
constexpr int kIconFirstHost = 2;
constexpr int kIconLastHost = 254;
constexpr int kIconCookieSize = 32;

// One icon's description: id 1, flags 1, the hash.
QByteArray iconDescription(QByteArray const& a_hash)
{
    // A 16-byte hash gives 00 01 01 10 and then the hash, 20 bytes in all. An empty hash leaves
    // the four leading bytes with length 0.
    return u16(1) + QByteArray(1, '\1') + QByteArray(1, char(a_hash.size())) + a_hash;
}

QByteArray iconPerson(QString const& a_uin)
{
    QByteArray const uin = a_uin.toUtf8();
    return QByteArray(1, char(uin.size())) + uin;
}

} // namespace

IconServer::IconServer(World& a_world, QObject* a_parent)
    : FrameServer(a_parent)
    , m_world(a_world)
{
}

bool IconServer::listenOnFreeLoopback()
{
    // Tests run in parallel: each starts at a random address and takes the first free one.
    int const span = kIconLastHost - kIconFirstHost + 1;
    // The offset runs from 0 to 252. With first 250 and step 5, (250 + 5) % 253 is 2 and the
    // address ends in 4, so the search wraps and tries each address once.
    int const first = int(QRandomGenerator::global()->bounded(span));
    for (int step = 0; step < span; ++step) {
        int const host = kIconFirstHost + (first + step) % span;
        if (listen(QHostAddress(QStringLiteral("127.0.0.%1").arg(host)), kIconPort))
            return true;
    }
    return false;
}

QByteArray IconServer::issueCookie(QString const& a_uin)
{
    QByteArray cookie(kIconCookieSize, '\0');
    for (char& byte : cookie)
        byte = char(QRandomGenerator::global()->bounded(256));
    m_cookies.insert(cookie, a_uin);
    return cookie;
}

QByteArray IconServer::pictureHash(QByteArray const& a_picture)
{
    return QCryptographicHash::hash(a_picture, QCryptographicHash::Md5);
}

void IconServer::onFrame(Client& a_client, Frame const& a_frame, Snac const* a_snac)
{
    if (a_frame.channel == 4) {
        close(a_client);
        return;
    }
    if (a_frame.channel == 1) {
        onSignOn(a_client, a_frame);
        return;
    }
    // The uin is filled in by onSignOn alone, so an empty one means the client has not signed on.
    if (!a_snac || a_client.uin.isEmpty())
        return;
    auto const is = [&](quint16 a_family, quint16 a_subtype) {
        return a_snac->family == a_family && a_snac->subtype == a_subtype;
    };
    if (is(kIconGenericFamily, 0x0017)) {
        sendSnac(a_client, { kIconGenericFamily, 0x0018, 0, a_snac->requestId, a_snac->body });
    } else if (is(kIconGenericFamily, 0x0006)) {
        // A fixed body of 2 + 2 + 33 + 2 + 2 = 41 bytes, whatever the request held.
        QByteArray const rates = u16(1) + u16(1) + QByteArray(33, '\0') + u16(1) + u16(0);
        sendSnac(a_client, { kIconGenericFamily, 0x0007, 0, a_snac->requestId, rates });
    } else if (is(kIconFamily, kIconRequest) || is(kIconFamily, kIconUpload)) {
        if (a_snac->subtype == kIconRequest)
            onPictureRequest(a_client, *a_snac);
        else
            onUpload(a_client, *a_snac);
        // The count is shared by all connections and stands still while m_closeAfter is 0. With 2,
        // the first request leaves the connection open and the second closes it after its answer.
        // Later requests close theirs too, until the setter resets the count.
        if (m_closeAfter > 0 && ++m_served >= m_closeAfter)
            close(a_client);
    }
}

void IconServer::onSignOn(Client& a_client, Frame const& a_frame)
{
    QByteArray const cookie = readTlvs(a_frame.body.mid(kIconSignonVersionSize)).value(kCookieTlv);
    // Taking the cookie removes it, so a second sign-on with it fails. An unknown or absent cookie
    // yields an empty uin and closes the connection.
    a_client.uin = m_cookies.take(cookie);
    if (a_client.uin.isEmpty()) {
        close(a_client);
        return;
    }
    sendSnac(a_client, { kIconGenericFamily, 0x0003, 0, 0, u16(kIconGenericFamily) + u16(kIconFamily) });
}

void IconServer::onPictureRequest(Client& a_client, Snac const& a_snac)
{
    QByteArray const& body = a_snac.body;
    int const uinLength = body.isEmpty() ? 0 : quint8(body.at(0));
    QString const uin = QString::fromUtf8(body.mid(1, uinLength));
    // the count 1, the type word, the flags
    int const hashAt = 1 + uinLength + 4;
    QByteArray const hash = body.size() > hashAt ? body.mid(hashAt + 1, quint8(body.at(hashAt))) : QByteArray();
    m_iconRequests << QStringLiteral("10/06 %1").arg(uin);
    User const* const owner = m_world.user(uin);
    // The replacement changes the name in the reply; the picture is still looked up under the uin
    // asked for.
    QString const named = m_replyUin.isEmpty() ? uin : m_replyUin;
    QByteArray reply = iconPerson(named) + iconDescription(hash);
    // The picture is sent when its present digest equals the hash asked for. An unknown user, no
    // picture or an outdated hash gets the single byte 1 instead.
    if (owner && !owner->picture.isEmpty() && pictureHash(owner->picture) == hash)
        reply += QByteArray(1, '\0') + iconDescription(hash) + u16(quint16(owner->picture.size())) + owner->picture;
    else
        reply += QByteArray(1, '\1');
    sendSnac(a_client, { kIconFamily, kIconReply, 0, a_snac.requestId, reply });
}

void IconServer::onUpload(Client& a_client, Snac const& a_snac)
{
    // The word at offset 2 is the picture's length and the bytes follow at 4. A body under four
    // bytes gives an empty picture, and a length beyond the body is cut to what is there.
    QByteArray const picture = a_snac.body.mid(4, a_snac.body.size() < 4 ? 0 : readU16(a_snac.body, 2));
    m_iconRequests << QStringLiteral("10/02 %1").arg(picture.size());
    QByteArray const hash = pictureHash(picture);
    if (User* const owner = m_world.user(a_client.uin))
        owner->picture = picture;
    sendSnac(a_client,
        { kIconFamily, kIconUploadReply, 0, a_snac.requestId, iconPerson(a_client.uin) + iconDescription(hash) });
    // Announced after the reply is written and the world updated, so a listener finds the new
    // picture already stored.
    emit pictureChanged(a_client.uin, hash);
}

} // namespace sandbox::oscar
