#pragma once

#include "wire.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QTcpServer>

class QHostAddress;
class QTcpSocket;

namespace sandbox::oscar {

// A frame the stand-in received, as a test reads it back.
struct ReceivedFrame
{
    // The connection, numbered from 1 in order of acceptance.
    int connection = 0;
    quint8 channel = 0;
    quint16 sequence = 0;
    QByteArray body;
    // Read from the body of a channel-2 frame.
    Snac snac;
};

// What sets a fault off: a received SNAC, or a frame of a channel (the
// cookie frame of channel 1, the close frame of channel 4).
struct Trigger
{
    quint8 channel = 0;
    quint16 family = 0;
    quint16 subtype = 0;

    static Trigger snac(quint16 a_family, quint16 a_subtype) { return { 2, a_family, a_subtype }; }
    static Trigger frame(quint8 a_channel) { return { a_channel, 0, 0 }; }
    bool operator==(Trigger const& a_other) const
    {
        return channel == a_other.channel && family == a_other.family && subtype == a_other.subtype;
    }
};

// What the server does in place of its plain handling of a trigger.
struct Fault
{
    enum Kind
    {
        None,
        // Closes the connection instead of handling the frame.
        Close,
        // Handles the frame, then closes the connection.
        CloseAfter,
        // Takes the frame and does nothing.
        Silent,
        // Writes amount bytes that start no frame before the answer.
        Garbage,
        // Writes the answer amount ms later.
        Delay,
        // Writes the answer in pieces of amount bytes.
        Pieces,
        // Answers a SNAC with the family's error SNAC (subtype 1) instead.
        ErrorReply,
    };
    Kind kind = None;
    int amount = 0;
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
    bool listen(QHostAddress const& a_address, quint16 a_port);
    quint16 port() const { return m_server.serverPort(); }
    // "host:port".
    QString address() const;
    QString host() const;

    QList<ReceivedFrame> const& received() const { return m_received; }
    // The SNACs of a_family received, in order.
    QList<Snac> receivedSnacs(quint16 a_family) const;

    // Each trigger has at most one fault; a later one replaces it.
    void setFault(Trigger const& a_trigger, Fault const& a_fault);
    void clearFaults() { m_faults.clear(); }
    int connectionCount() const { return m_clients.size(); }

protected:
    // What the server keeps of one client.
    struct Client
    {
        QTcpSocket* socket = nullptr;
        int id = 0;
        FrameReader reader;
        quint16 sequence = 0;
        // The login key it was given, or the uin it signed on as.
        QByteArray key;
        QString uin;
    };

    // a_snac is set for a channel-2 frame that holds a SNAC.
    virtual void onFrame(Client& a_client, Frame const& a_frame, Snac const* a_snac) = 0;
    // The client's connection has gone; it is still among clients().
    virtual void onDisconnected(Client&) { }

    void send(Client& a_client, quint8 a_channel, QByteArray const& a_body);
    void sendSnac(Client& a_client, Snac const& a_snac);
    void close(Client& a_client);
    QList<Client*> clients();

private:
    void onNewConnection();
    void onReadyRead(QTcpSocket* a_socket);
    Fault faultFor(Frame const& a_frame, Snac const* a_snac) const;
    // Handles one frame under its fault; false once the connection is closing.
    bool handle(Client& a_client, Frame const& a_frame, Snac const* a_snac, Fault const& a_fault);
    void write(QTcpSocket* a_socket, QByteArray const& a_bytes);

    QTcpServer m_server;
    QHash<QTcpSocket*, Client> m_clients;
    QList<ReceivedFrame> m_received;
    QList<QPair<Trigger, Fault>> m_faults;
    // The fault of the frame being handled, applied to what the server writes.
    Fault m_active;
    int m_accepted = 0;
};

} // namespace sandbox::oscar
