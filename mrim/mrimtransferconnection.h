#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

class QHostAddress;
class QTcpServer;
class QTcpSocket;

namespace NZylNetwork {
class CBaseRequest;
}

namespace NZylNetwork::NMailRu {

class CCheckUserHandler;
class CMrimTransferQuery;

// The direct connection of one MRIM file transfer, owned by its request.
// The sending side listens and serves the files its peer asks for; the
// receiving side connects to one of the sender's addresses and asks for
// the files one by one. Each read goes to the current query. It speaks to
// its request only through its signals.
class CMrimTransferConnection : public QObject
{
    Q_OBJECT
public:
    enum State
    {
        Idle = 0,
        Active = 2,
        ListenFailed = 6,
    };

    // a_uin: on the listening side the uin the connecting peer must name.
    CMrimTransferConnection(CBaseRequest* a_request, QString const& a_uin);
    ~CMrimTransferConnection() override;

    int state() const;
    // The peer's socket: null before a peer is connected (listening side:
    // before a peer's hello was accepted).
    QTcpSocket* socket() const;
    QStringList hosts() const;

    // Listens on a_address with a free port; hosts() then names it.
    void listen(QHostAddress const& a_address);
    // Connects to the first usable of a_hosts, "ip:port" each: a literal
    // IPv4 address that is neither unspecified, broadcast nor multicast,
    // loopback only with a_loopbackAllowed, and a port from 1 to 65535.
    void open(QStringList const& a_hosts, bool a_loopbackAllowed);
    void sendHello(QString const& a_uin);
    // Receives the file of an entry "name:size" into a_storagePath, which
    // ends with a separator.
    void requestFile(QString const& a_entry, QString const& a_storagePath);
    // Stops at once: a file being received is removed and the peer's
    // connection is cut, with nothing more sent.
    void cancel();
    // Listening side: the recipient's acknowledgement has come through the
    // server. Until then a peer whose hello names the recipient is held
    // unanswered; the one such is served then, or, when there were more,
    // none and contested() follows.
    void allowServing();

    // An attempt that has not connected by then is given up for the next.
    static constexpr int kConnectTimeoutMs = 10000;
    // Listening side: at most this many peers wait to be served, each for
    // so long; a further one makes the transfer contested.
    static constexpr int kMaxWaitingPeers = 8;
    static constexpr int kPeerWaitMs = 120000;

signals:
    void stateChanged();
    void connected();
    void disconnected();
    void progress(QString const& a_name, quint64 a_done, quint64 a_size);
    void ready();
    void failed();
    void newUser(QString const& a_uin);
    // Listening side: the file of this name has been handed to the socket
    // whole.
    void served(QString const& a_name);
    // Listening side: another peer than the recipient said its hello too,
    // or a peer was turned away while the transfer waited; the listener is
    // closed and nobody is served.
    void contested();

public slots:
    void tryConnect();

private slots:
    void onStateChanged();
    void onNewPacket();
    void onReady();
    void onHandshakeFailed();
    void onReceiveFailed();
    void onNewConnection();
    void onValidUser();
    void onUserRefused();
    void onFileRequested(QString const& a_name);
    void onFileTransfered();
    void onTransferFailed();
    void onAttemptFailed();

private:
    void setState(int a_state);
    void watch(QTcpSocket* a_socket);
    void installFileServer(QByteArray const& a_pending);
    void dropCandidate(QTcpSocket* a_socket);
    void serve(int a_index);
    void serveIfAlone(int a_index);
    // Nobody can be told from the recipient: nobody is served.
    void contest();

    // A peer connected to the listener and not served yet.
    struct Candidate
    {
        QTcpSocket* socket;
        QPointer<CCheckUserHandler> check;
        // Its hello named the recipient; what it sent after the hello.
        bool greeted = false;
        QByteArray rest;
    };
    int candidateOf(QTcpSocket const* a_socket) const;
    int candidateOf(CCheckUserHandler const* a_check) const;

    QTcpSocket* m_socket = nullptr;
    QTcpServer* m_server = nullptr;
    int m_state = Idle;
    QStringList m_hosts;
    QString m_uin;
    QPointer<CMrimTransferQuery> m_current;
    // Listening side: the peers not served yet, the oldest first.
    QList<Candidate> m_candidates;
    bool m_servingAllowed = false;
    bool m_loopbackAllowed = false;
    bool m_wasConnected = false;
    QTimer m_attemptTimer;
};

} // namespace NZylNetwork::NMailRu
