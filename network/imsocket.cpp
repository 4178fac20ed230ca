#include <zyl/network/imsocket.h>

#include <zyl/network/check.h>
#include <zyl/network/protocolexceptions.h>
#include <zyl/network/timescale.h>

#include <QAuthenticator>
#include <QHostInfo>
#include <QStringList>
#include <QTimerEvent>

namespace NZylNetwork {

CIMSocket::CIMSocket(QObject* a_parent)
    : QSslSocket(a_parent)
{
    m_connectTimer.setSingleShot(true);
    connect(&m_connectTimer, &QTimer::timeout, this, &CIMSocket::onConnectTimeout);
    setReadBufferSize(kReadBufferBytes);
    m_readTurn.setSingleShot(true);
    m_readTurn.setInterval(0);
    connect(&m_readTurn, &QTimer::timeout, this, [this] {
        if (bytesAvailable() > 0)
            onDataReady();
    });
    connect(this, &QAbstractSocket::stateChanged, this, &CIMSocket::onStateChanged);
    connect(this, &QAbstractSocket::errorOccurred, this, &CIMSocket::onError);
    connect(this, &QAbstractSocket::connected, this, &CIMSocket::onConnected);
    // While a cut read waits for its turn, new bytes wait with it: one read
    // a turn.
    connect(this, &QIODevice::readyRead, this, [this] {
        if (!m_readTurn.isActive())
            onDataReady();
    });
    // Queued, so that the owner's own handling of the drop has run first.
    connect(this, &QAbstractSocket::disconnected, this, &CIMSocket::onDisconnect, Qt::QueuedConnection);
    connect(this, qOverload<QList<QSslError> const&>(&QSslSocket::sslErrors), this, &CIMSocket::onSSLErrors);
    connect(this, &QAbstractSocket::proxyAuthenticationRequired, this, &CIMSocket::onProxyAuthenticationRequired);
}

CIMSocket::~CIMSocket()
{
    // The Qt socket still reports its last state changes while it goes;
    // this part of the object is gone by then.
    disconnect(this, nullptr, this, nullptr);
}

bool CIMSocket::connectToHost(QString const& a_address, bool a_secure)
{
    QStringList const parts = a_address.split(QLatin1Char(':'));
    if (parts.size() != 2)
        return false;
    bool isNumber = false;
    quint16 const port = parts.at(1).toUShort(&isNumber, 10);
    if (!isNumber)
        return false;
    dropProxyLookUp();
    m_host = parts.at(0);
    m_port = port;
    m_secure = a_secure;
    // The look-up of the proxy's host is part of the attempt and of its time.
    m_connectTimer.start(scaledInterval(kConnectTimeoutMs));
    // A proxy set on the socket (the account's) is kept; only a socket
    // without one takes the application's.
    QNetworkProxy used = proxy();
    if (used.type() == QNetworkProxy::DefaultProxy)
        used = QNetworkProxy::applicationProxy();
    setProxy(used);
    if (used.type() == QNetworkProxy::NoProxy || used.type() == QNetworkProxy::DefaultProxy
        || !QHostAddress(used.hostName()).isNull()) {
        startConnecting();
        return true;
    }
    m_lookingUp = true;
    lookUpProxyHost(used.hostName());
    return true;
}

void CIMSocket::lookUpProxyHost(QString const& a_host)
{
    m_lookUpId = QHostInfo::lookupHost(a_host, this, [this](QHostInfo const& a_info) {
        if (a_info.lookupId() == m_lookUpId)
            onProxyHostFound(a_info.addresses());
    });
}

void CIMSocket::onProxyHostFound(QList<QHostAddress> const& a_addresses)
{
    if (!m_lookingUp)
        return;
    m_lookingUp = false;
    m_lookUpId = -1;
    if (a_addresses.isEmpty()) {
        m_connectTimer.stop();
        failBeforeConnecting(QAbstractSocket::ProxyNotFoundError, QStringLiteral("Proxy host not found"));
        return;
    }
    QNetworkProxy used = proxy();
    used.setHostName(a_addresses.first().toString());
    setProxy(used);
    startConnecting();
}

void CIMSocket::startConnecting()
{
    if (m_secure)
        connectToHostEncrypted(m_host, m_port, QIODevice::ReadWrite);
    else
        QSslSocket::connectToHost(m_host, m_port, QIODevice::ReadWrite);
}

void CIMSocket::dropProxyLookUp()
{
    if (!m_lookingUp)
        return;
    if (m_lookUpId != -1)
        QHostInfo::abortHostLookup(m_lookUpId);
    m_lookUpId = -1;
    m_lookingUp = false;
    m_connectTimer.stop();
}

// The socket never left the unconnected state: its owner hears the error
// and a change to that state, as after a failed connect.
void CIMSocket::failBeforeConnecting(QAbstractSocket::SocketError a_error, QString const& a_text)
{
    setSocketError(a_error);
    setErrorString(a_text);
    emit errorOccurred(a_error);
    emit stateChanged();
    onDisconnect();
}

void CIMSocket::close()
{
    dropProxyLookUp();
    QSslSocket::close();
}

void CIMSocket::abort()
{
    dropProxyLookUp();
    QSslSocket::abort();
}

void CIMSocket::startPing(int a_intervalMs)
{
    if (m_pingTimerId == 0)
        m_pingTimerId = startTimer(scaledInterval(a_intervalMs));
}

void CIMSocket::stopPing()
{
    if (m_pingTimerId != 0)
        killTimer(m_pingTimerId);
    m_pingTimerId = 0;
}

void CIMSocket::timerEvent(QTimerEvent* a_event)
{
    if (m_pingTimerId != 0 && a_event->timerId() == m_pingTimerId) {
        emit sendPing();
        a_event->accept();
    }
    QSslSocket::timerEvent(a_event);
}

void CIMSocket::onStateChanged(QAbstractSocket::SocketState a_state)
{
    // The rest of a cut read comes before the news that the peer has gone.
    if (a_state == QAbstractSocket::UnconnectedState && m_readTurn.isActive() && !m_reading) {
        m_readTurn.stop();
        if (bytesAvailable() > 0)
            onDataReady();
    }
    emit stateChanged();
}

void CIMSocket::onError(QAbstractSocket::SocketError) { }

// A chat's packets are small and each is awaited: they go out as written,
// not held back for the peer's acknowledgement of the one before.
void CIMSocket::onConnected()
{
    setSocketOption(QAbstractSocket::LowDelayOption, 1);
}

void CIMSocket::onSSLErrors(QList<QSslError> const&) { }

void CIMSocket::onDataReady()
{
    try {
        parseData();
    } catch (CProtocolFatalException const&) {
        // No byte after a frame that cannot be read can be trusted: the
        // owner sees the error and the unconnected state, and signs on anew.
        qCWarning(networkLog) << "Fatal protocol fault; the connection is dropped";
        setSocketError(QAbstractSocket::UnknownSocketError);
        setErrorString(QStringLiteral("Protocol fault"));
        emit errorOccurred(QAbstractSocket::UnknownSocketError);
        if (state() != QAbstractSocket::UnconnectedState)
            QSslSocket::abort();
        onDisconnect();
    } catch (CProtocolException const&) {
        qCWarning(networkLog) << "Protocol fault nobody caught; the rest of this read is left unread";
    }
}

CIMSocket::ReadSlice::ReadSlice(CIMSocket& a_socket)
    : m_socket(a_socket)
    , m_end(networkNow() + kReadSlice)
{
    m_socket.m_reading = true;
}

CIMSocket::ReadSlice::~ReadSlice()
{
    m_socket.m_reading = false;
    if (m_cut)
        m_socket.m_readTurn.start();
}

bool CIMSocket::ReadSlice::goOn()
{
    if (m_socket.state() != QAbstractSocket::ConnectedState || networkNow() < m_end)
        return true;
    m_cut = true;
    return false;
}

void CIMSocket::onDisconnect()
{
    stopPing();
}

void CIMSocket::readLater()
{
    m_readTurn.start();
}

void CIMSocket::onNewPacket()
{
    emit newPacket();
}

void CIMSocket::onProxyAuthenticationRequired(QNetworkProxy const& a_proxy, QAuthenticator* a_authenticator)
{
    if (!a_proxy.user().isEmpty() && !a_proxy.password().isEmpty()) {
        a_authenticator->setUser(a_proxy.user());
        a_authenticator->setPassword(a_proxy.password());
        return;
    }
    emit proxyAuthrequired();
    onDisconnect();
}

void CIMSocket::onConnectTimeout()
{
    if (m_lookingUp) {
        dropProxyLookUp();
        failBeforeConnecting(QAbstractSocket::SocketTimeoutError, QStringLiteral("Proxy host look-up timed out"));
        return;
    }
    if (state() == QAbstractSocket::ConnectedState)
        return;
    if (state() != QAbstractSocket::UnconnectedState) {
        // The attempt is given up here rather than left to the operating
        // system, so the owner sees the error and the unconnected state now.
        setSocketError(QAbstractSocket::SocketTimeoutError);
        setErrorString(QStringLiteral("Connection timed out"));
        emit errorOccurred(QAbstractSocket::SocketTimeoutError);
    }
    abortIfNotConnected();
}

void CIMSocket::abortIfNotConnected()
{
    if (state() == QAbstractSocket::ConnectedState)
        return;
    if (state() != QAbstractSocket::UnconnectedState)
        QSslSocket::abort();
    onDisconnect();
}

} // namespace NZylNetwork
