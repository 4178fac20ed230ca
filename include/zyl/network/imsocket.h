#pragma once

#include <QHostAddress>
#include <QList>
#include <QNetworkProxy>
#include <QSslError>
#include <QSslSocket>
#include <QString>
#include <QTimer>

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
    // "host:port" or the proxy's host does not resolve. A socket that is not
    // connected within the connect timeout gives up the attempt.
    bool connectToHost(QString const& a_address, bool a_secure);

    // A repeating sendPing() every a_intervalMs, unless one already runs.
    void startPing(int a_intervalMs);
    void stopPing();

    static constexpr int kConnectTimeoutMs = 60000;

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
    // Turns the bytes available into packets; returns how many were queued.
    virtual int parseData() = 0;
    void onNewPacket();
    // The blocking look-up of the proxy's host.
    virtual QList<QHostAddress> lookUpProxyHost(QString const& a_host);
    void timerEvent(QTimerEvent* a_event) override;

private:
    void prepareMainSocket();
    void abortIfNotConnected();

    int m_pingTimerId = 0;
    QTimer m_connectTimer;
};

} // namespace NZylNetwork
