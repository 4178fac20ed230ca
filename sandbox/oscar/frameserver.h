#pragma once

#include "wire.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QTcpServer>

class QTcpSocket;

namespace sandbox::oscar {

// A frame the stand-in received, as a test reads it back.
struct ReceivedFrame
{
    quint8 channel = 0;
    Snac snac;
};

// A listening stand-in server: it greets each client with the hello,
// records every frame it receives and hands it to the server's own rules.
class FrameServer : public QObject
{
    Q_OBJECT
public:
    explicit FrameServer(QObject* a_parent = nullptr);

    // On 127.0.0.1; port 0 takes a free one.
    bool listen(quint16 a_port = 0);
    quint16 port() const { return m_server.serverPort(); }
    QString address() const;

    QList<ReceivedFrame> const& received() const { return m_received; }

protected:
    // What the server keeps of one client.
    struct Client
    {
        QTcpSocket* socket = nullptr;
        FrameReader reader;
        quint16 sequence = 0;
        // The login key it was given, or the uin it signed on as.
        QByteArray key;
        QString uin;
    };

    // a_snac is set for a channel-2 frame that holds a SNAC.
    virtual void onFrame(Client& a_client, Frame const& a_frame, Snac const* a_snac) = 0;

    void send(Client& a_client, quint8 a_channel, QByteArray const& a_body);
    void sendSnac(Client& a_client, Snac const& a_snac);
    void close(Client& a_client);
    QList<Client*> clients();

private:
    void onNewConnection();
    void onReadyRead(QTcpSocket* a_socket);

    QTcpServer m_server;
    QHash<QTcpSocket*, Client> m_clients;
    QList<ReceivedFrame> m_received;
};

} // namespace sandbox::oscar
