#pragma once

#include <QHostAddress>
#include <QList>
#include <QNetworkProxy>
#include <QSslError>
#include <QSslSocket>
#include <QString>
#include <QTimer>

#include <chrono>

class QAuthenticator;
class QTimerEvent;

namespace NZylNetwork {

// The TCP (optionally TLS) connection to a protocol server. It connects to an
// address given as "host:port" through the socket's own proxy or, without
// one, the application's; incoming bytes become packets in parseData.
class CIMSocket : public QSslSocket
{
    Q_OBJECT
public:
    explicit CIMSocket(QObject* a_parent = nullptr);
    ~CIMSocket() override;

    // False, with nothing started, when the address does not read as
    // "host:port". A proxy's host name is looked up first, without blocking;
    // when it does not resolve the socket reports ProxyNotFoundError and
    // its unconnected state. A socket that is not connected within the
    // connect timeout, look-up included, gives up the attempt.
    bool connectToHost(QString const& a_address, bool a_secure);
    // Also drop a look-up of the proxy's host under way.
    void close() override;
    void abort();

    // A repeating sendPing() every a_intervalMs, unless one already runs.
    void startPing(int a_intervalMs);
    void stopPing();

    static constexpr int kConnectTimeoutMs = 60000;
    // One read holds the event loop no longer than a frame: the rest of a
    // burst is read in a later turn, and what does not fit the read buffer
    // waits in the operating system, which holds the peer back.
    static constexpr std::chrono::milliseconds kReadSlice { 16 };
    static constexpr qint64 kReadBufferBytes = 64 * 1024;

signals:
    // The socket's state changed; receivers ask the socket for it.
    void stateChanged();
    void sendPing();
    void newPacket();
    // The proxy asked for credentials the socket does not have.
    void proxyAuthrequired();

public slots:
    void onStateChanged(QAbstractSocket::SocketState a_state);
    virtual void onError(QAbstractSocket::SocketError a_error);
    virtual void onConnected();
    virtual void onDataReady();
    virtual void onDisconnect();
    // SSL errors are not ignored: a failing handshake ends the connection.
    virtual void onSSLErrors(QList<QSslError> const& a_errors);
    void onProxyAuthenticationRequired(QNetworkProxy const& a_proxy, QAuthenticator* a_authenticator);
    void onConnectTimeout();

protected:
    // One read of parseData. A cut read goes on in the next turn of the
    // event loop; a socket that is no longer connected reads what it holds
    // whole, before its owner lets it go.
    class ReadSlice
    {
    public:
        explicit ReadSlice(CIMSocket& a_socket);
        ~ReadSlice();
        ReadSlice(ReadSlice const&) = delete;
        ReadSlice& operator=(ReadSlice const&) = delete;

        // Whether the read may take one more packet.
        bool goOn();

    private:
        CIMSocket& m_socket;
        std::chrono::steady_clock::time_point m_end;
        bool m_cut = false;
    };

    // Turns the bytes available into packets, one ReadSlice at a time;
    // returns how many were queued.
    virtual int parseData() = 0;
    void onNewPacket();
    // Reads what waits in a later turn of the event loop.
    void readLater();
    // Starts the look-up of the proxy's host; its answer goes to
    // onProxyHostFound.
    virtual void lookUpProxyHost(QString const& a_host);
    // Connects through the first address; none fails the attempt. Nothing
    // happens unless a look-up is awaited.
    void onProxyHostFound(QList<QHostAddress> const& a_addresses);
    void timerEvent(QTimerEvent* a_event) override;

private:
    void startConnecting();
    void dropProxyLookUp();
    void failBeforeConnecting(QAbstractSocket::SocketError a_error, QString const& a_text);
    void abortIfNotConnected();

    int m_pingTimerId = 0;
    QTimer m_connectTimer;
    QTimer m_readTurn;
    bool m_reading = false;
    QString m_host;
    quint16 m_port = 0;
    bool m_secure = false;
    bool m_lookingUp = false;
    int m_lookUpId = -1;
};

} // namespace NZylNetwork
