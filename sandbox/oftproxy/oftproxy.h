#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpServer>

class QTcpSocket;

// The rendezvous proxy of OSCAR file transfers, with its own reading and
// writing of the proxy's commands.
namespace sandbox::oftproxy {

// One command a client sent.
struct ProxyCommand
{
    quint16 command = 0;
    QString screenName;
    // Only in a join (4).
    quint16 port = 0;
    quint64 cookie = 0;
};

// A create (2) is answered with a relay reply (3) carrying the proxy's own
// port and address; a join (4) with the cookie of a waiting create pairs the
// two connections, tells both (5) and then relays bytes both ways.
class OftProxy : public QObject
{
    Q_OBJECT
public:
    enum class Fault
    {
        None,
        // A create is answered with a command no client expects.
        UnexpectedReply,
        // A create is not answered at all.
        Silence,
        // A create has its connection closed.
        Close,
    };

    static constexpr quint16 kProxyPort = 5190;

    explicit OftProxy(QObject* a_parent = nullptr);
    ~OftProxy() override;

    bool listen(QHostAddress const& a_address, quint16 a_port = kProxyPort);
    // Port 5190 of a free 127.0.0.N, N from 2 to 254, tried from a random start.
    bool listenOnFreeLoopback();
    QHostAddress address() const { return m_server.serverAddress(); }
    quint16 port() const { return m_server.serverPort(); }

    void setFault(Fault a_fault) { m_fault = a_fault; }
    QList<ProxyCommand> const& commands() const { return m_commands; }
    // The relays paired so far.
    int relays() const { return m_relays; }

private:
    struct Client
    {
        QTcpSocket* socket = nullptr;
        QByteArray pending;
        QPointer<QTcpSocket> partner;
        quint64 cookie = 0;
        bool creating = false;
    };

    void onNewConnection();
    void onReadyRead(QTcpSocket* a_socket);
    void onCommand(Client& a_client, ProxyCommand const& a_command);
    void onGone(QTcpSocket* a_socket);
    Client* clientOf(QTcpSocket const* a_socket);
    static QByteArray reply(quint16 a_command, QByteArray const& a_payload = {});

    QTcpServer m_server;
    QList<Client> m_clients;
    QList<ProxyCommand> m_commands;
    Fault m_fault = Fault::None;
    int m_relays = 0;
};

} // namespace sandbox::oftproxy
