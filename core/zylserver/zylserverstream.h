#pragma once

#include "pendingrequests.h"
#include "requestenvelope.h"
#include "requestid.h"
#include "zylserverstreamowner.h"

#include <weftline/defer/defer_base.h>
#include <weftline/logger/object_with_logger.h>
#include <weftline/notification/notification_error.h>
#include <weftline/reference/ptr.h>
#include <weftline/reference/ref_counter.h>
#include <weftline/reference/weak.h>
#include <weftline/sequence/deferred_result.h>

#include <QAbstractSocket>
#include <QByteArray>
#include <QList>
#include <QNetworkProxy>
#include <QObject>
#include <QSslError>
#include <QString>
#include <QTimer>
#include <QVariant>

#include <functional>
#include <memory>

class QAuthenticator;
class QDomElement;
class QSslSocket;

namespace XMPP {
class Parser;
}

namespace NZylServer {

// One XML stream to the Zyl service over one socket, for one connection
// attempt: it connects (TLS unless the endpoint asks for plain TCP), sends
// the stream header, carries JSON-RPC calls in request stanzas and matches
// the responses to them, and closes. It is never reconnected.
//
// States: New, Connecting, Opening (headers exchanged), Streaming, Closing
// (waiting for the answers still due), Closed. connectToServer's deferred
// succeeds when the stream is streaming and fails when it closes before;
// the close deferred succeeds exactly once, when it closes. A step of the
// attempt (connecting with the TLS handshake, then the headers) that has not
// ended within the endpoint's attempt limit fails the attempt as the socket
// failing would: a service that takes the connection and then stays silent
// does not hold it for ever.
class CZylServerStream : public QObject,
                         public NReference::CRefCounter,
                         public AdvancedRequestIdGenerator,
                         public CopyLogger
{
    Q_OBJECT
    Q_INTERFACES(CopyLogger)
public:
    // Takes the owner's logger, tags and endpoint; links back to it weakly.
    explicit CZylServerStream(Ptr<IZylServerStreamOwner> const& a_owner);
    ~CZylServerStream() override;

    // Once per stream, from New.
    virtual Ptr<defer::defer_base> connectToServer();
    // In any state, any number of times. With requests pending on a
    // streaming stream it waits a_ms + 1 ms for their answers (for ever when
    // a_ms is negative), then fails those left.
    virtual Ptr<defer::defer_base> close(int a_ms);
    virtual Ptr<defer::defer_base> closeDefer();

    virtual bool isConnecting() const { return m_connecting; }
    virtual bool isConnected() const { return m_connection; }
    virtual bool isStreaming() const { return m_streaming; }
    virtual bool isClosing() const { return m_closing; }
    virtual bool isClose() const { return m_close; }
    // The most bytes of the service's read in one turn of the event loop.
    static constexpr int kReadPiece = 64 * 1024;
    // The most bytes the socket takes from the service ahead of the reader:
    // a service that sends faster than the reader reads waits, so that what
    // waits unread is bounded and not the whole of what it sent.
    static constexpr int kReadBuffer = 16 * kReadPiece;
    // The bytes the service sent that this stream has read so far.
    quint64 bytesReceived() const { return m_bytesReceived; }
    // Grows while the socket passes our bytes on to the service, which
    // takes them: a sign of its life while a long request goes out.
    quint64 bytesPassedOn() const { return m_bytesPassedOn; }
    // Something of ours is still to go out.
    bool isWriting() const;
    // Answers received whose calls are not yet completed: a large one is
    // read on a worker, and those behind it wait for it.
    int answersInReading() const { return m_requests.answersInReading(); }

    // Deleted later from the event loop, so it outlives the handler in
    // which its last holder lets it go.
    void delete_this() const override;

    // One call; throws ZylServerNotReadyError unless streaming and not
    // closing, and "incorrect string" for text no stanza may carry.
    sequence::deferred_result<QVariant> request(QString const& a_method, QVariant const& a_params);

    Ptr<IZylServerStreamOwner> connection() const;

signals:
    void beginStream();
    void beginStreamError(notification::CError a_error);
    void beginStreamCancel();
    void openStream();
    void closeStream();
    void streamError(notification::CError a_error);

private slots:
    void socket_connected();
    void socket_disconnected();
    void socket_read();
    void socket_write(QString const& a_str);
    void socket_write(QByteArray const& a_array);
    void writeUnwritten();
    void countPassedOn(qint64 a_bytes);
    void socket_error(QAbstractSocket::SocketError a_error);
    void onSslErrors(QList<QSslError> const& a_errors);
    void proxyAuthenticationRequired(QNetworkProxy const& a_proxy, QAuthenticator* a_auth);
    void closeTimeOutSlot();
    void attemptTimedOut();

private:
    // A call waiting for its stanza, made on a worker when large, to keep
    // the calls in the order they were made.
    struct Outgoing
    {
        QString id;
        QString method;
        QVariant params;
        bool encoded = false;
        CStanza stanza;
        sequence::exception error;
        sequence::deferred_result_controller<QVariant> result;
    };

    sequence::deferred_result<QVariant> sendRequest(QString const& a_method, QVariant const& a_params);
    sequence::deferred_result<QVariant> queueRequest(std::shared_ptr<Outgoing> const& a_request);
    void encodeOnWorker(std::shared_ptr<Outgoing> const& a_request);
    sequence::deferred_result<QVariant> writeRequest(Outgoing const& a_request);
    // Sends the calls at the front of the queue whose stanzas are made.
    void sendEncoded();
    // Fails the calls not yet sent: nothing is sent once the stream ends.
    void failOutgoing();
    void parseResponce(QDomElement const& a_element);
    // A closing stream whose last call is completed closes.
    void finishCloseIfAnswered();
    void dumpAllRequests();

    void toConnecting();
    void toConnected();
    void beginExchange();
    Ptr<defer::defer_base> openStreamToServer();
    void toStreaming();
    void toClosing();
    void streamClose(notification::CError const& a_error);
    void toClose(notification::CError const& a_error);
    void endStreaming(notification::CError const& a_error);
    void finishCloseByLastAnswer();
    void clean();
    // Hands the socket what it was not yet given, up to a stanza whose text
    // is still being made, then ends the connection once the socket has
    // sent it.
    void disconnectSocket();
    void writeStanza(CStanza const& a_stanza);
    void connectSignals();
    void disconnectSignals();

    // Reads at most kReadPiece bytes and hands them to the reader; a piece
    // for the rest follows in the next turn.
    void readPiece();
    // Holds the socket's end until the bytes before it are read; false when
    // none wait.
    bool endsBehindRead(std::function<void()> a_end);
    // Handles the reader's events until one stops the stream or, before
    // Streaming, after the first.
    void takeEvents();
    // A socket error or a drop while connecting or opening.
    void failAttempt();
    // The connect (or open) deferred succeeded and its step still waits in
    // the event loop.
    bool connectStepPosted() const;
    bool openStepPosted() const;
    // The application's proxy, its host resolved; false when it does not
    // resolve.
    bool resolveApplicationProxy(QNetworkProxy& a_proxy);
    void useCaCertificate();

    weak_link<IZylServerStreamOwner> m_links;
    Endpoint m_endpoint;
    bool m_connecting = false;
    bool m_connection = false;
    bool m_streaming = false;
    quint64 m_bytesReceived = 0;
    quint64 m_bytesPassedOn = 0;
    bool m_readPosted = false;
    std::function<void()> m_endBehindRead;
    bool m_closing = false;
    bool m_close = false;
    QSslSocket* m_socket = nullptr;
    // What was written and not yet handed to the socket: a contact list's
    // stanza of tens of megabytes goes out a piece at a time as the socket
    // sends, made as it goes, instead of being held whole and copied into
    // the socket's, the TLS layer's and the connection's buffers at once.
    QList<CStanza> m_unwritten;
    std::unique_ptr<XMPP::Parser> m_parser;
    QString m_host;
    quint16 m_port = 0;
    Ptr<defer::defer_base> m_waitDefer;
    Ptr<defer::defer_base> m_connectDefer;
    Ptr<defer::defer_base> m_openDefer;
    Ptr<defer::defer_base> m_closeDefer;
    QTimer m_attemptTimer;
    CPendingRequests m_requests;
    QList<std::shared_ptr<Outgoing>> m_outgoing;
};

} // namespace NZylServer
