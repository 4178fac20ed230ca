/*
 * Carries one attempt to reach the Zyl service and the XML stream that follows it, over a TLS or a
 * plain socket. connectToServer moves the state from connecting through connected to streaming,
 * one deferred for each of the two steps, and the flags m_connecting, m_connection, m_streaming,
 * m_closing and m_close tell where it stands. Stanzas to send queue in m_unwritten and pass to the
 * socket as its window allows; received bytes go to the parser a piece a turn, and its events
 * open, feed or end the stream. Failures, time-outs and closes meet in toClose, which completes
 * the close deferred and reports the end by signals. A stream is used once: toConnecting asserts
 * that nothing of an earlier attempt or close is left.
 */
#include "zylserverstream.h"

#include "cookiemask.h"
#include "streamerrors.h"
#include "xmppparser.h"

#include <weftline/defer/defer_callbacks.h>
#include <weftline/defer/event_callbacks.h>
#include <weftline/logger/log.h>
#include <weftline/notification/notification_event.h>
#include <weftline/reference/asserter.h>

#include <QAuthenticator>
#include <QCoreApplication>
#include <QFile>
#include <QHostInfo>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTimer>
#include <QtDebug>

#include <algorithm>
#include <utility>

namespace NZylServer {

namespace {

wchar_t const kConnectionTag[] = L"connection";

QByteArray const kXmlDeclaration = QByteArrayLiteral("<?xml version=\"1.0\"?>\n");

// A piece handed to the socket at a time, and how much it may hold to send.
int const kSocketWritePiece = 64 * 1024;
qint64 const kSocketWriteWindow = 512 * 1024;
// The pieces of a streamed stanza made in one turn of the GUI thread, about
// half a millisecond each; the socket's next report of bytes sent asks for
// more.
int const kStreamedPiecesATurn = 2;

QByteArray streamHeader(QString const& a_apiHost)
{
    // The attribute stands in single quotes, which toHtmlEscaped leaves as they are, so an
    // apostrophe is escaped separately: a'b becomes a&apos;b.
    return "<stream:stream to='"
        + a_apiHost.toHtmlEscaped().replace(QLatin1Char('\''), QLatin1String("&apos;")).toUtf8()
        + "' xmlns='zyl:api' xmlns:stream='http://etherx.jabber.org/streams' version='1.0'>";
}

// False for a null deferred as well as for one that has succeeded or failed, so callers may ask
// before the step has begun.
bool isPending(Ptr<defer::defer_base> const& a_defer)
{
    return a_defer && !a_defer->m_success && !a_defer->m_error;
}

// DefaultProxy names no proxy of its own, so it counts as none, like NoProxy.
bool isConfigured(QNetworkProxy const& a_proxy)
{
    return a_proxy.type() != QNetworkProxy::NoProxy && a_proxy.type() != QNetworkProxy::DefaultProxy;
}

using VoidCallback = defer::callback::_callback<void>;

// The head of a streamed stanza logged: its first piece of at least this
// many bytes.
int const kLoggedHead = 4 * 1024;

// A stanza as its log record shows it: whole, unless its text is streamed;
// then its head and the count of the bytes left out, which are made for
// the count and not kept.
QString logForm(CStanza const& a_stanza)
{
    // rest() runs on a copy: the stanza logged is still to be sent.
    if (!a_stanza.isStreamed())
        return QString::fromUtf8(CStanza(a_stanza).rest());
    CStanza copy = a_stanza.fromStart();
    QByteArray const head = copy.take(kLoggedHead);
    qint64 more = 0;
    while (!copy.atEnd())
        more += copy.take(kSocketWritePiece).size();
    return QString::fromUtf8(head) + QStringLiteral(" (%1 bytes more)").arg(more);
}

} // namespace

// The endpoint is taken once, here: the whole attempt uses one host, port and limit. A null owner
// gives the default Endpoint, with an empty host and port 0.
CZylServerStream::CZylServerStream(Ptr<IZylServerStreamOwner> const& a_owner)
    : CopyLogger(a_owner.get())
    , m_links(a_owner)
    , m_endpoint(a_owner ? a_owner->endpoint() : Endpoint())
    , m_parser(new XMPP::Parser)
    , m_requests(*this, [this] { finishCloseIfAnswered(); })
{
    tags()->set_tag(kConnectionTag, std::wstring());
    LOG_DEBUG << L"[CONSTUCTOR] " << L"[begin] ";

    LOG_TRACE << L"get application proxy";
    QNetworkProxy proxy = QNetworkProxy::applicationProxy();
    // A proxy that cannot be resolved does not stop the construction; connectToServer looks it up
    // again and fails the attempt if it is still unknown.
    if (isConfigured(proxy) && !resolveApplicationProxy(proxy)) {
        notification::post(QCoreApplication::translate("NZylServer::CZylServerStream",
                               "Невозожмно подключиться к серверу ЗЫЛ (адресс прокси сервера недоступен)"),
            QString());
    }

    LOG_TRACE << L"create and link socket";
    m_socket = new QSslSocket(this);
    // Qt stops taking bytes from the system once this many wait unread, so a service that sends
    // faster than readPiece reads does not fill the memory.
    m_socket->setReadBufferSize(kReadBuffer);
    // NoProxy is set explicitly, because a socket left at DefaultProxy would take the
    // application's proxy.
    m_socket->setProxy(isConfigured(proxy) ? proxy : QNetworkProxy(QNetworkProxy::NoProxy));
    // Direct, because Qt reads the authenticator as soon as the signal returns; a queued slot
    // would fill it too late.
    ZYL_ASSERT(connect(m_socket, &QAbstractSocket::proxyAuthenticationRequired, this,
        &CZylServerStream::proxyAuthenticationRequired, Qt::DirectConnection));

    LOG_TRACE << L"create wait defer";
    // Made here and not with the attempt, so closeDefer() has something to answer before
    // connectToServer and even if it is not called.
    m_closeDefer = _new_ptr(new defer::defer_base);
    m_attemptTimer.setSingleShot(true);
    // A limit: it may not end a step early.
    m_attemptTimer.setTimerType(Qt::PreciseTimer);
    ZYL_ASSERT(connect(&m_attemptTimer, &QTimer::timeout, this, &CZylServerStream::attemptTimedOut));
    LOG_TRACE << L"reser xml parser";
    m_parser->reset();
}

CZylServerStream::~CZylServerStream()
{
    failOutgoing();
    m_requests.cleanDeferredRequest();
    if (m_socket) {
        // Deleting a connected socket can still emit signals, which must not reach an object being
        // destroyed. The pointer is null when clean() has already given the socket up.
        disconnect(m_socket, nullptr, this, nullptr);
        delete m_socket;
    }
}

// Destruction waits for the event loop, so a method of this object during which this is called can
// still finish.
void CZylServerStream::delete_this() const
{
    const_cast<CZylServerStream*>(this)->deleteLater();
}

Ptr<IZylServerStreamOwner> CZylServerStream::connection() const
{
    return *m_links;
}

// Replaces the proxy's host name with the first address found for it. The lookup is synchronous,
// and when it finds nothing a_proxy is left as it was.
bool CZylServerStream::resolveApplicationProxy(QNetworkProxy& a_proxy)
{
    LOG_TRACE << L"resolve proxy host name";
    QList<QHostAddress> const addresses = QHostInfo::fromName(a_proxy.hostName()).addresses();
    if (addresses.isEmpty())
        return false;
    a_proxy.setHostName(addresses.first().toString());
    LOG_TRACE << L"proxy: " << a_proxy.hostName().toStdWString();
    return true;
}

// Answers m_waitDefer, which toStreaming completes and toClose fails; the failures found below,
// before the socket is used, take the same way through m_connectDefer's errback.
Ptr<defer::defer_base> CZylServerStream::connectToServer()
{
    LOG_INFO << L"[command] " << L"connect ot server";
    toConnecting();
    // Bound before anything can fail, so that every end of the attempt goes
    // through toClose and completes the close deferred.
    Ptr<CZylServerStream> const self = _this_ptr(this);
    m_connectDefer->addCallback(
        defer::callback::event_callback<VoidCallback>(defer::callback::method(&CZylServerStream::toConnected, self)));
    m_connectDefer->addErrback(defer::callback::method(&CZylServerStream::toClose, self));

    // Covers the connection and the TLS handshake; beginExchange starts it anew for the headers.
    // With the default limit of 30000 ms an attempt can so last up to about 60 s.
    m_attemptTimer.start(m_endpoint.attemptLimit);
    m_host = m_endpoint.host;
    m_port = m_endpoint.port;
    ZYL_ASSERT(m_socket);
    // The socket's errors arrive through a queued connection, which can carry the argument only if
    // its type is registered.
    qRegisterMetaType<QAbstractSocket::SocketError>("QAbstractSocket::SocketError");
    // Connected before the socket starts, so that none of its signals is missed.
    connectSignals();
    ZYL_ASSERT(m_socket->state() == QAbstractSocket::UnconnectedState);

    QNetworkProxy proxy = QNetworkProxy::applicationProxy();
    if (isConfigured(proxy)) {
        if (!resolveApplicationProxy(proxy)) {
            LOG_ERROR << L"proxy servers not found for zyl server";
            m_connectDefer->error(notification::CError(connectionToZylServerError));
            return m_waitDefer;
        }
        m_socket->setProxy(proxy);
    }

    if (m_endpoint.transport == Endpoint::Transport::Tls) {
        if (!QSslSocket::supportsSsl()) {
            LOG_ERROR << L"no TLS library: the zyl server is not reached unencrypted unless the settings ask for it";
            m_connectDefer->error(notification::CError(connectionToZylServerError));
            return m_waitDefer;
        }
        // The configuration has to be in place before the handshake that connectToHostEncrypted
        // starts.
        useCaCertificate();
        LOG_INFO << L"[socket] connect ssl " << m_host.toStdWString() << L":" << m_port;
        // Over TLS the step is complete at the end of the handshake, not when the TCP connection
        // is up, so nothing is written before encryption is on.
        ZYL_ASSERT(
            connect(m_socket, &QSslSocket::encrypted, this, &CZylServerStream::socket_connected, Qt::QueuedConnection));
        m_socket->connectToHostEncrypted(m_host, m_port, QIODevice::ReadWrite);
    } else {
        LOG_WARN << L"[socket] plain TCP as the settings ask: requests to the zyl server are not encrypted";
        LOG_INFO << L"[socket] connect " << m_host.toStdWString() << L":" << m_port;
        ZYL_ASSERT(connect(
            m_socket, &QAbstractSocket::connected, this, &CZylServerStream::socket_connected, Qt::QueuedConnection));
        m_socket->connectToHost(m_host, m_port, QIODevice::ReadWrite);
    }
    return m_waitDefer;
}

void CZylServerStream::useCaCertificate()
{
    QSslConfiguration configuration = m_socket->sslConfiguration();
    // The handshake fails unless the service's certificate verifies against the authorities set
    // below.
    configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
    QFile file(m_endpoint.caFile);
    // An empty path or a file that does not open gives an empty list, the same as a file without a
    // certificate.
    QList<QSslCertificate> const certificates
        = file.open(QIODevice::ReadOnly) ? QSslCertificate::fromDevice(&file, QSsl::Pem) : QList<QSslCertificate>();
    if (certificates.isEmpty()) {
        LOG_WARN << L"[socket] no CA certificate in \"" << m_endpoint.caFile.toStdWString()
                 << L"\": the system's authorities alone verify the zyl server";
    } else if (certificates.size() == 1) {
        // Added by its file, the certificate leaves the system's authorities
        // to be looked up in their folders when a chain needs one; added as
        // an object, it would stand for them all, so that the whole store
        // (some 1.5 MB parsed) would have to be named beside it.
        configuration.addCaCertificates(m_endpoint.caFile, QSsl::Pem);
    } else {
        // Only the file's first certificate is trusted, beside the system's.
        configuration.setCaCertificates(QSslConfiguration::systemCaCertificates());
        configuration.addCaCertificate(certificates.first());
    }
    // The configuration edited above is a copy; it takes effect only once it is given back to the
    // socket.
    m_socket->setSslConfiguration(configuration);
}

void CZylServerStream::toConnecting()
{
    ZYL_ASSERT(!m_connecting);
    ZYL_ASSERT(!m_connection);
    ZYL_ASSERT(!m_streaming);
    ZYL_ASSERT(!m_closing);
    ZYL_ASSERT(!m_close);
    m_connecting = true;
    ZYL_ASSERT(m_socket);
    ZYL_ASSERT(m_socket->state() == QAbstractSocket::UnconnectedState);
    // m_waitDefer is the caller's result and spans the attempt until streaming; m_connectDefer
    // covers its first step alone, the socket's connection.
    m_waitDefer = _new_ptr(new defer::defer_base);
    m_connectDefer = _new_ptr(new defer::defer_base);
}

void CZylServerStream::socket_connected()
{
    // The slot is queued, so the attempt may have timed out or been closed since the signal was
    // emitted.
    if (!m_connecting || !isPending(m_connectDefer)) {
        LOG_TRACE << L"[socket] ignore connect";
        return;
    }
    LOG_DEBUG << L"[socket] connected";
    m_connectDefer->done();
}

void CZylServerStream::toConnected()
{
    LOG_TRACE << L"to connected";
    // A failure or a close after the connection and before this step has
    // ended the attempt already.
    if (m_close)
        return;
    ZYL_ASSERT(isConnecting());
    ZYL_ASSERT(!m_connection);
    ZYL_ASSERT(!m_streaming);
    ZYL_ASSERT(!m_closing);
    ZYL_ASSERT(!m_close);
    // The flags change before beginStream is emitted, so its slots find the stream connected.
    m_connecting = false;
    m_connection = true;
    emit beginStream();
    beginExchange();
}

void CZylServerStream::beginExchange()
{
    LOG_TRACE << L"begin exchange";
    ZYL_ASSERT(!isStreaming());
    ZYL_ASSERT(isConnected());
    // Starts the limit again, so the exchange of headers gets the whole of it however long the
    // connection took.
    m_attemptTimer.start(m_endpoint.attemptLimit);
    Ptr<defer::defer_base> const opened = openStreamToServer();
    Ptr<CZylServerStream> const self = _this_ptr(this);
    // Attaching the callbacks after the header is written loses nothing: the answer is read in a
    // later turn of the event loop.
    opened->addCallback(
        defer::callback::event_callback<VoidCallback>(defer::callback::method(&CZylServerStream::toStreaming, self)));
    opened->addErrback(defer::callback::method(&CZylServerStream::toClose, self));
}

Ptr<defer::defer_base> CZylServerStream::openStreamToServer()
{
    LOG_TRACE << L"open stream";
    ZYL_ASSERT(isConnected());
    // The service's root element completes it in takeEvents; a closing root, a parse error, a
    // failed socket, a time-out or a close fails it.
    m_openDefer = _new_ptr(new defer::defer_base);
    socket_write(kXmlDeclaration);
    socket_write(streamHeader(m_host));
    return m_openDefer;
}

void CZylServerStream::toStreaming()
{
    LOG_TRACE << L"to straming";
    if (m_close)
        return;
    ZYL_ASSERT(isConnected());
    ZYL_ASSERT(!m_streaming);
    ZYL_ASSERT(!m_closing);
    ZYL_ASSERT(!m_close);
    m_streaming = true;
    // The limit is for the attempt alone; an open stream may stay silent for longer.
    m_attemptTimer.stop();
    // Callbacks of m_waitDefer and slots of openStream may drop the last outside reference; this
    // one keeps the object until the method ends.
    Ptr<CZylServerStream> const self = _this_ptr(this);
    m_waitDefer->done();
    emit openStream();
    // A stanza that came with the service's header waits in the reader.
    if (m_streaming)
        takeEvents();
}

// True between done() on m_connectDefer and the later turn in which toConnected runs. In that gap
// the deferred can no longer be failed, so failAttempt calls toClose itself.
bool CZylServerStream::connectStepPosted() const
{
    return m_connecting && m_connectDefer && m_connectDefer->m_success;
}

// The same gap for the second step: the service's header was read but toStreaming has not run.
// readPiece then only feeds the parser and leaves the events to toStreaming.
bool CZylServerStream::openStepPosted() const
{
    return m_connection && !m_streaming && m_openDefer && m_openDefer->m_success;
}

void CZylServerStream::connectSignals()
{
    ZYL_ASSERT(m_socket);
    ZYL_ASSERT(connect(
        m_socket, &QAbstractSocket::disconnected, this, &CZylServerStream::socket_disconnected, Qt::QueuedConnection));
    ZYL_ASSERT(connect(m_socket, &QIODevice::readyRead, this, &CZylServerStream::socket_read, Qt::QueuedConnection));
    // Queued: the TLS layer tells its bytes written before it hands what it
    // encrypted on to the socket, and those bytes count in the window.
    ZYL_ASSERT(
        connect(m_socket, &QIODevice::bytesWritten, this, &CZylServerStream::writeUnwritten, Qt::QueuedConnection));
    ZYL_ASSERT(connect(
        m_socket, &QSslSocket::encryptedBytesWritten, this, &CZylServerStream::writeUnwritten, Qt::QueuedConnection));
    // Direct, unlike the two above: counting touches no socket state, so it need not wait for a
    // turn.
    ZYL_ASSERT(connect(m_socket, &QIODevice::bytesWritten, this, &CZylServerStream::countPassedOn));
    ZYL_ASSERT(connect(m_socket, &QSslSocket::encryptedBytesWritten, this, &CZylServerStream::countPassedOn));
    ZYL_ASSERT(connect(
        m_socket, &QAbstractSocket::errorOccurred, this, &CZylServerStream::socket_error, Qt::QueuedConnection));
    if (QSslSocket::supportsSsl()) {
        ZYL_ASSERT(connect(m_socket, qOverload<QList<QSslError> const&>(&QSslSocket::sslErrors), this,
            &CZylServerStream::onSslErrors));
    }
}

// Calls already queued may still arrive after this, which is why the slots also check the state. A
// second call, as when finishCloseByLastAnswer goes on to clean(), finds nothing to disconnect.
void CZylServerStream::disconnectSignals()
{
    ZYL_ASSERT(m_socket);
    disconnect(m_socket, &QAbstractSocket::disconnected, this, &CZylServerStream::socket_disconnected);
    disconnect(m_socket, &QIODevice::readyRead, this, &CZylServerStream::socket_read);
    disconnect(m_socket, &QIODevice::bytesWritten, this, &CZylServerStream::writeUnwritten);
    disconnect(m_socket, &QSslSocket::encryptedBytesWritten, this, &CZylServerStream::writeUnwritten);
    disconnect(m_socket, &QIODevice::bytesWritten, this, &CZylServerStream::countPassedOn);
    disconnect(m_socket, &QSslSocket::encryptedBytesWritten, this, &CZylServerStream::countPassedOn);
    disconnect(m_socket, &QAbstractSocket::errorOccurred, this, &CZylServerStream::socket_error);
    disconnect(m_socket, &QAbstractSocket::connected, this, &CZylServerStream::socket_connected);
    disconnect(m_socket, &QSslSocket::encrypted, this, &CZylServerStream::socket_connected);
}

void CZylServerStream::socket_write(QString const& a_str)
{
    socket_write(a_str.toUtf8());
}

void CZylServerStream::socket_write(QByteArray const& a_array)
{
    writeStanza(CStanza(a_array));
}

void CZylServerStream::writeStanza(CStanza const& a_stanza)
{
    LOG_TRACE << L"[socket] write";
    ZYL_LOG_AT(8) << L"[socket] << " << maskCookies(logForm(a_stanza)).toStdWString();
    ZYL_ASSERT(isConnected());
    ZYL_ASSERT(m_socket);
    // New stanzas join the end of the queue even when the socket has room, so they leave in the
    // order they were written.
    m_unwritten.append(a_stanza);
    writeUnwritten();
}

// The socket holds at most about a window's bytes to send, its TLS layer's
// included; a write that fits in a piece is handed over whole, and shared.
void CZylServerStream::writeUnwritten()
{
    // Counts pieces of streamed stanzas only, since these are made while they are taken; the text
    // of the others exists already and is held back by the window alone.
    int made = 0;
    // The window is checked before a piece is handed over, so the socket can exceed it by one:
    // with 512 KiB less a byte waiting, another piece of about 64 KiB still goes.
    while (m_socket && !m_unwritten.isEmpty() && made < kStreamedPiecesATurn
        && m_socket->bytesToWrite() + m_socket->encryptedBytesToWrite() < kSocketWriteWindow) {
        if (m_unwritten.first().isStreamed())
            ++made;
        // take() moves the stanza's own position on, so a stanza cut short by the window stays
        // first in the queue and continues from there at the next call.
        m_socket->write(m_unwritten.first().take(kSocketWritePiece));
        if (m_unwritten.first().atEnd())
            m_unwritten.removeFirst();
    }
}

// Under TLS both signals feed the counter: a write of 1000 bytes adds 1000 when it is encrypted
// and its encrypted size when that is sent. The sum tells that sending moves on, not how much text
// went.
void CZylServerStream::countPassedOn(qint64 a_bytes)
{
    m_bytesPassedOn += quint64(a_bytes);
}

// Counts what waits in the queue, in the socket and in its TLS layer; after clean() has dropped
// the socket only the queue is left to ask.
bool CZylServerStream::isWriting() const
{
    return !m_unwritten.isEmpty() || (m_socket && m_socket->bytesToWrite() + m_socket->encryptedBytesToWrite() > 0);
}

// A socket whose connection is gone sends nothing more: a streamed
// stanza's text is not made for nothing.
void CZylServerStream::disconnectSocket()
{
    // The queue is emptied first, so a writeUnwritten still to come finds nothing to send twice.
    QList<CStanza> unwritten = std::exchange(m_unwritten, {});
    if (m_socket->state() != QAbstractSocket::ConnectedState)
        unwritten.clear();
    // The window does not apply here, as there is no later turn to continue in. With a plain
    // stanza, a streamed one and another plain one queued, the first goes out whole, and the rest
    // of the second and the third are dropped.
    for (CStanza& stanza : unwritten) {
        // The rest of a streamed text would be made whole here, a large
        // list's upload at the quit: its call has failed already, so it
        // and what follows it end where the socket left them.
        if (stanza.isStreamed()) {
            LOG_DEBUG << L"[socket] a streamed stanza is cut at the close";
            break;
        }
        while (!stanza.atEnd())
            m_socket->write(stanza.take(kSocketWritePiece));
    }
    // Qt sends what the socket already holds before it closes the connection; abort() would throw
    // it away.
    m_socket->disconnectFromHost();
}

void CZylServerStream::socket_read()
{
    // A piece on its way reads what came since.
    if (!m_readPosted)
        readPiece();
}

// A list's copy is tens of megabytes, which the reader takes seconds over:
// a piece a turn keeps the window answering.
void CZylServerStream::readPiece()
{
    m_readPosted = false;
    LOG_TRACE << L"[socket] read";
    // The stream ended while this read was queued, so an end put off behind it has nothing left to
    // close.
    if (!isConnected() || !m_socket) {
        m_endBehindRead = nullptr;
        return;
    }
    QByteArray const bytes = m_socket->read(kReadPiece);
    m_bytesReceived += quint64(bytes.size());
    // A character split between two pieces spoils only this log text; the parser gets the bytes
    // themselves.
    ZYL_LOG_AT(8) << L"[socket] >> " << maskCookies(QString::fromUtf8(bytes)).toStdWString();
    m_parser->appendData(bytes);
    // toStreaming takes what came after the service's header.
    if (!openStepPosted())
        takeEvents();
    // The state is asked again because the events just taken may have closed the stream or given
    // up the socket.
    if (isConnected() && m_socket && m_socket->bytesAvailable() > 0) {
        m_readPosted = true;
        QMetaObject::invokeMethod(this, &CZylServerStream::readPiece, Qt::QueuedConnection);
    } else if (std::function<void()> const end = std::exchange(m_endBehindRead, nullptr)) {
        // All received bytes are read, so the end put off may act now. m_readPosted is false here,
        // so the slot it calls does not put itself off again.
        end();
    }
}

// Puts off a socket's error or disconnection while received bytes are still being read, so that
// answers sent just before the service closed are not lost. The first end is kept and later ones
// dropped: after an error followed by a disconnection, the error is what ends the stream. True
// tells the caller to return at once.
bool CZylServerStream::endsBehindRead(std::function<void()> a_end)
{
    if (!m_readPosted)
        return false;
    if (!m_endBehindRead)
        m_endBehindRead = std::move(a_end);
    return true;
}

void CZylServerStream::takeEvents()
{
    // While the stream is opening the loop ends after one event: the header completes m_openDefer,
    // and a stanza behind it waits for toStreaming. Once streaming it runs until the parser has no
    // full event, or until handling an event ends the stream or destroys the parser.
    do {
        XMPP::Parser::Event event = m_parser->readNext();
        if (event.isNull())
            return;
        switch (event.type()) {
        case XMPP::Parser::Event::DocumentOpen:
            ZYL_ASSERT(m_connection);
            if (isPending(m_openDefer))
                m_openDefer->done();
            break;
        // The service closing the root ends an open stream without an error, so closeStream comes
        // without streamError; before streaming the same event is a failed opening.
        case XMPP::Parser::Event::DocumentClose:
            if (m_streaming)
                streamClose(notification::CError());
            else
                m_openDefer->error(notification::CError(openZylStreamError));
            return;
        case XMPP::Parser::Event::Element: {
            // A QDomElement shares its document's data, so it stays valid once the event is
            // cleared.
            QDomElement const element = event.element();
            // The event's own copy of the stanza's text goes before the
            // answer is read: a list's copy is tens of megabytes.
            event = XMPP::Parser::Event();
            parseResponce(element);
            break;
        }
        case XMPP::Parser::Event::Error:
            // An answer past the reader's bound gets its own error, which lets the receiver of
            // streamError tell it from malformed XML.
            if (m_streaming)
                streamClose(m_parser->pastBound() ? notification::CError(stanzaPastBoundZylServerError)
                                                  : notification::CError(streamZylServerError));
            else
                m_openDefer->error(notification::CError(openZylStreamError));
            return;
        default:
            break;
        }
    } while (m_streaming && m_parser);
}

void CZylServerStream::socket_error(QAbstractSocket::SocketError a_error)
{
    // The put-off call comes back to this same slot and judges the state anew, since the bytes
    // read meanwhile may have closed the stream.
    if (endsBehindRead([this, a_error] { socket_error(a_error); }))
        return;
    if (isClose()) {
        LOG_TRACE << L"[socker] ignore erorr";
        return;
    }
    LOG_DEBUG << L"[socket] error";
    Ptr<CZylServerStream> const self = _this_ptr(this);
    if (m_streaming)
        streamClose(notification::CError(socketZylServerError));
    else
        failAttempt();
}

void CZylServerStream::socket_disconnected()
{
    if (endsBehindRead([this] { socket_disconnected(); }))
        return;
    LOG_DEBUG << L"[socket] disconnected";
    // When an error was handled first it has already closed the stream, so
    // zylServerDisconnectError is reported only for a disconnection that came without one.
    if (isClose())
        return;
    Ptr<CZylServerStream> const self = _this_ptr(this);
    if (m_connecting) {
        LOG_TRACE << L"[socket] disconnected while connecting";
    } else if (m_connection && !m_streaming) {
        LOG_TRACE << L"[socket] disconnected while open streaming";
    }
    if (m_streaming) {
        LOG_TRACE << L"[socket] disconnected while streaming";
        streamClose(notification::CError(zylServerDisconnectError));
    } else {
        failAttempt();
    }
}

// Ends whichever step is under way. A pending deferred is failed and its errback leads to toClose;
// one that succeeded but whose next step has not run is past failing, so toClose is called
// directly.
void CZylServerStream::failAttempt()
{
    if (m_connecting) {
        if (isPending(m_connectDefer))
            m_connectDefer->error(notification::CError(connectionToZylServerError));
        else if (connectStepPosted())
            toClose(notification::CError(connectionToZylServerError));
    } else if (m_connection && !m_streaming) {
        if (isPending(m_openDefer))
            m_openDefer->error(notification::CError(openZylStreamError));
        else
            toClose(notification::CError(openZylStreamError));
    }
}

void CZylServerStream::attemptTimedOut()
{
    // The timer's call may come when the attempt has just ended either way; an open stream must
    // not be failed by it.
    if (isClose() || m_streaming)
        return;
    LOG_WARN << L"[socket] the zyl server did not answer within " << m_endpoint.attemptLimit.count()
             << L" ms: the attempt is given up";
    Ptr<CZylServerStream> const self = _this_ptr(this);
    failAttempt();
    // Nothing more is awaited from that connection.
    if (m_socket)
        m_socket->abort();
}

// Only records the errors. ignoreSslErrors is not called, so Qt breaks the handshake off and the
// failure arrives through socket_error.
void CZylServerStream::onSslErrors(QList<QSslError> const& a_errors)
{
    qDebug() << "SSL error in Zyl Server connection";
    for (QSslError const& error : a_errors)
        qDebug() << error.errorString();
}

void CZylServerStream::proxyAuthenticationRequired(QNetworkProxy const& a_proxy, QAuthenticator* a_auth)
{
    a_auth->setUser(a_proxy.user());
    a_auth->setPassword(a_proxy.password());
}

Ptr<defer::defer_base> CZylServerStream::closeDefer()
{
    return m_closeDefer;
}

// Ends the stream from any state and answers the same deferred at every call. While streaming with
// requests unanswered it first waits for them: close(500) for about half a second, a negative a_ms
// without a limit. With none outstanding it closes at once.
Ptr<defer::defer_base> CZylServerStream::close(int a_ms)
{
    LOG_INFO << L"[command] " << L"close (timeout " << a_ms << L")";
    if (m_connecting) {
        LOG_TRACE << L"close while connecting";
        if (isPending(m_connectDefer))
            m_connectDefer->error();
        else
            toClose(notification::CError(connectionToZylServerError));
    } else if (m_connection && !m_streaming) {
        LOG_TRACE << L"close while open streaming";
        if (isPending(m_openDefer))
            m_openDefer->error();
        else
            toClose(notification::CError(openZylStreamError));
    } else if (m_streaming && !m_closing) {
        LOG_TRACE << L"close while streaming";
        if (!m_requests.isEmpty()) {
            LOG_TRACE << L"some non answed requests";
            toClosing();
            if (a_ms >= 0)
                QTimer::singleShot(a_ms + 1, this, &CZylServerStream::closeTimeOutSlot);
        } else {
            LOG_TRACE << L"no request";
            streamClose(notification::CError());
        }
    } else {
        // Reached by a second close while answers are awaited, which ends the stream without
        // further waiting, and by a close of a stream that was not connected.
        LOG_TRACE << L"close any";
        if (!m_close) {
            LOG_TRACE << L"not close";
            toClose(notification::CError());
        }
    }
    return m_closeDefer;
}

void CZylServerStream::toClosing()
{
    LOG_TRACE << L"to close";
    m_closing = true;
}

void CZylServerStream::closeTimeOutSlot()
{
    LOG_TRACE << L"close timout";
    // Does nothing when the last answer closed the stream before the time ran out, as toClose
    // returns for a closed one.
    toClose(notification::CError());
}

void CZylServerStream::streamClose(notification::CError const& a_error)
{
    LOG_TRACE << L"stream close" << a_error.message().toStdWString();
    ZYL_ASSERT(isStreaming());
    toClose(a_error);
}

// The common end of attempts and streams. It marks the stream closed, then takes down the state it
// finds: a connecting or opening one fails m_waitDefer and emits beginStreamCancel or
// beginStreamError, a streaming one goes on to endStreaming.
void CZylServerStream::toClose(notification::CError const& a_error)
{
    LOG_TRACE << L"to close with error " << a_error.message().toStdWString();
    bool const open = m_connecting || m_connection;
    if (m_close && !open)
        return;
    // The deferreds and signals below may lead to the last outside reference being dropped.
    Ptr<CZylServerStream> const self = _this_ptr(this);
    m_attemptTimer.stop();
    if (!m_close) {
        // Set before the deferred completes, so a callback that comes back here does not complete
        // it a second time.
        m_close = true;
        m_closeDefer->done();
    }
    // NoError stands for an end that was asked for: m_waitDefer fails all the same, but the signal
    // is the cancel one.
    bool const cancelled = a_error == notification::NoError;
    if (m_connecting) {
        LOG_TRACE << L"close while connecting";
        m_connecting = false;
        ZYL_ASSERT(!m_connecting && !m_connection && !m_streaming && !m_closing && m_close);
        m_waitDefer->error(a_error);
    } else if (m_connection && !m_streaming) {
        LOG_TRACE << L"close while opn stream";
        m_connection = false;
        disconnectSocket();
        ZYL_ASSERT(!m_connecting && !m_connection && !m_streaming && !m_closing && m_close);
        m_waitDefer->error(a_error);
    } else if (m_streaming) {
        if (m_closing) {
            LOG_TRACE << L"close while closing";
        } else {
            LOG_TRACE << L"close while streaming";
            toClosing();
        }
        endStreaming(a_error);
        return;
    } else {
        // The stream was not connecting or connected: only m_close and the close deferred change,
        // and no signal is emitted.
        return;
    }
    if (cancelled)
        emit beginStreamCancel();
    else
        emit beginStreamError(a_error);
}

// Outstanding work is failed first, then the flags are cleared, and only then are the signals
// emitted, so their slots see a stream that is fully closed. streamError, when there is an error,
// comes before closeStream, which is emitted in either case.
void CZylServerStream::endStreaming(notification::CError const& a_error)
{
    failOutgoing();
    m_requests.cleanDeferredRequest();
    m_connection = false;
    m_streaming = false;
    m_closing = false;
    disconnectSocket();
    ZYL_ASSERT(!m_connecting && !m_connection && !m_streaming && !m_closing && m_close);
    if (a_error != notification::NoError)
        emit streamError(a_error);
    emit closeStream();
}

// The quiet end of a closing stream: it completes the close deferred but emits neither streamError
// nor closeStream. The socket's signals are disconnected first, so its disconnection does not come
// back as a failure.
void CZylServerStream::finishCloseByLastAnswer()
{
    disconnectSignals();
    disconnectSocket();
    clean();
    m_close = true;
    m_closeDefer->done();
}

void CZylServerStream::clean()
{
    failOutgoing();
    m_unwritten.clear();
    disconnectSignals();
    // Deleted later, because this may run inside a call that the socket itself made. The pointer
    // is cleared at once, and readPiece, writeUnwritten and isWriting check it.
    m_socket->deleteLater();
    m_socket = nullptr;
    // Destroys the parser, unlike m_parser->reset() in the constructor, which starts it afresh;
    // takeEvents tests the pointer before its next round.
    m_parser.reset();
    m_connecting = false;
    m_connection = false;
    m_streaming = false;
    m_closing = false;
}

} // namespace NZylServer
