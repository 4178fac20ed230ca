#pragma once

#include "wire.h"
#include "world.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QTcpServer>

class QTcpSocket;

namespace sandbox::oscar {

// A frame the stand-in received, as a test reads it back.
struct ReceivedFrame
{
    quint8 channel = 0;
    Snac snac;
};

// The OSCAR login server: the MD5 login of family 0x0017. A user who signs
// on gets the BOS address and a fresh cookie, which the BOS server accepts.
class LoginServer : public QObject
{
    Q_OBJECT
public:
    explicit LoginServer(World const& a_world, QObject* a_parent = nullptr);

    // On 127.0.0.1; port 0 takes a free one.
    bool listen(quint16 a_port = 0);
    quint16 port() const { return m_server.serverPort(); }

    // "host:port" of the BOS server, sent with every successful login.
    void setBosAddress(QString const& a_address) { m_bosAddress = a_address; }

    // Whether a_cookie was issued by a login; each is accepted once.
    bool takeCookie(QByteArray const& a_cookie);
    QList<ReceivedFrame> const& received() const { return m_received; }

    static constexpr int kCookieSize = 256;

private:
    struct Client
    {
        FrameReader reader;
        QByteArray key;
        quint16 sequence = 0;
    };

    void onNewConnection();
    void onReadyRead(QTcpSocket* a_socket);
    void onSnac(QTcpSocket* a_socket, Snac const& a_snac);
    void send(QTcpSocket* a_socket, quint8 a_channel, QByteArray const& a_body);
    void sendSnac(QTcpSocket* a_socket, quint16 a_subtype, quint32 a_requestId, QByteArray const& a_body);
    QByteArray loginReply(Tlvs const& a_request, QByteArray const& a_key);

    World m_world;
    QTcpServer m_server;
    QString m_bosAddress;
    QHash<QTcpSocket*, Client> m_clients;
    QSet<QByteArray> m_cookies;
    QList<ReceivedFrame> m_received;
};

} // namespace sandbox::oscar
