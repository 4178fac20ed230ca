#pragma once

#include "frameserver.h"
#include "world.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

namespace sandbox::oscar {

// The OSCAR login server: the MD5 login of family 0x0017, over the first 8
// characters of an ICQ number's password and the whole password of a screen
// name. A user who signs on gets the BOS address and a fresh cookie, which
// the BOS server accepts.
// The client's close frame ends the connection unless the server keeps it.
class LoginServer : public FrameServer
{
    Q_OBJECT
public:
    // a_world outlives the server.
    explicit LoginServer(World const& a_world, QObject* a_parent = nullptr);

    // "host:port" of the BOS server, sent with every successful login.
    void setBosAddress(QString const& a_address) { m_bosAddress = a_address; }
    // A blocked user's refusal carries the address and a cookie too, as
    // some servers send it.
    void setBlockedGetsAddress(bool a_withAddress) { m_blockedGetsAddress = a_withAddress; }
    // The client's close frame is taken and the connection kept open, as
    // some servers do; the client has to end it.
    void setKeepsConnection(bool a_keeps) { m_keepsConnection = a_keeps; }
    // Every login that would succeed is refused with a_code instead; 0 lets them through.
    void setRefusal(quint16 a_code) { m_refusal = a_code; }

    // The uin a_cookie was issued to, or a null text; each is accepted once.
    QString takeCookie(QByteArray const& a_cookie);
    // Every cookie issued, in order.
    QList<QByteArray> const& issuedCookies() const { return m_issued; }

    static constexpr int kCookieSize = 256;

protected:
    void onFrame(Client& a_client, Frame const& a_frame, Snac const* a_snac) override;

private:
    QByteArray loginReply(Tlvs const& a_request, QByteArray const& a_key);
    // The BOS address and a fresh cookie issued to a_uin.
    QByteArray admission(QString const& a_uin);

    World const& m_world;
    QString m_bosAddress;
    bool m_blockedGetsAddress = false;
    bool m_keepsConnection = false;
    quint16 m_refusal = 0;
    QHash<QByteArray, QString> m_cookies;
    QList<QByteArray> m_issued;
};

} // namespace sandbox::oscar
