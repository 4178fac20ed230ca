#pragma once

#include "frameserver.h"
#include "world.h"

#include <QByteArray>
#include <QHash>
#include <QString>

namespace sandbox::oscar {

// The buddy-icon service of family 0x0010 on port 5190 of a loopback address
// of its own: the sign-on with a cookie the BOS server issued, the service
// set-up (no 0B/02 on this connection), pictures by person and hash (10/06),
// and the own picture's upload (10/02), which it keeps in the world and
// announces with pictureChanged.
class IconServer : public FrameServer
{
    Q_OBJECT
public:
    static constexpr quint16 kIconPort = 5190;

    // a_world outlives the server.
    explicit IconServer(World& a_world, QObject* a_parent = nullptr);

    // On port kIconPort of a free address 127.0.0.N (N from 2 to 254).
    bool listenOnFreeLoopback();

    // A cookie that signs a_uin on here once.
    QByteArray issueCookie(QString const& a_uin);
    // A connection closes once this many more icon requests have been
    // answered; 0 never.
    void setCloseAfterRequests(int a_requests)
    {
        m_closeAfter = a_requests;
        m_served = 0;
    }
    // Picture replies name this person instead of the one asked for.
    void setReplyUin(QString const& a_uin) { m_replyUin = a_uin; }
    // The icon requests received, in order: "10/06 <uin>" or "10/02 <size>".
    QStringList const& iconRequests() const { return m_iconRequests; }

    // The 16-byte MD5 digest of a picture, as icon hashes carry it.
    static QByteArray pictureHash(QByteArray const& a_picture);

signals:
    void pictureChanged(QString a_uin, QByteArray a_hash);

protected:
    void onFrame(Client& a_client, Frame const& a_frame, Snac const* a_snac) override;

private:
    void onSignOn(Client& a_client, Frame const& a_frame);
    void onPictureRequest(Client& a_client, Snac const& a_snac);
    void onUpload(Client& a_client, Snac const& a_snac);

    World& m_world;
    QHash<QByteArray, QString> m_cookies;
    QStringList m_iconRequests;
    QString m_replyUin;
    int m_closeAfter = 0;
    int m_served = 0;
};

} // namespace sandbox::oscar
