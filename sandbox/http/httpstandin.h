#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QTcpServer>

class QTcpSocket;

namespace NSandbox::NHttp {

// One request as the stand-in read it.
struct HttpRequest
{
    QByteArray method;
    QByteArray target;
    // In order of arrival, names as sent.
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    // The first header of that name, compared without case; empty if none.
    QByteArray header(QByteArray const& a_name) const;
};

// An HTTP/1.1 server of our own on 127.0.0.1 with the service's pictures:
// HEAD and GET of "/<domain without .ru>/<local part>/_mrimavatar" answer
// the picture with its Content-Length, and "Range: bytes=a-b" gets 206 and
// those bytes. A POST gets a short 200 with the cookies set for it. It
// records every request and plays one fault at a time.
class CHttpStandIn : public QObject
{
    Q_OBJECT
public:
    enum class Fault
    {
        None,
        // 200 with the whole body whatever the Range.
        IgnoreRange,
        NotFound,
        ServerError,
        // The body, then the connection closes.
        NoContentLength,
        // Every picture is empty.
        EmptyPicture,
        // Half the body, then the connection closes.
        CloseMidBody,
        // Every answer, a POST's too, announces 10 GiB and streams bytes
        // until the client goes (64 MiB at most, then it closes).
        HugeLength,
        // The HEAD announces the picture's size; the GET announces no length
        // and streams bytes the same way.
        EndlessBody,
        // Every request is read and none is answered; the connection stays.
        Silent,
        // The HEAD is answered, the GET is read and never answered.
        SilentGet,
    };

    explicit CHttpStandIn(QObject* a_parent = nullptr);

    bool listen(quint16 a_port = 0);
    quint16 port() const;
    // "127.0.0.1:port".
    QString address() const;

    // The picture of an address ("local@domain").
    void setPicture(QString const& a_address, QByteArray const& a_bytes);
    // The picture's path for an address.
    static QByteArray picturePath(QString const& a_address);
    void setFault(Fault a_fault);
    // A request for a_from gets a 302 to a_to.
    void setRedirect(QByteArray const& a_from, QByteArray const& a_to);
    // The "Set-Cookie" values of every POST answer.
    void setPostCookies(QList<QByteArray> const& a_values);

    QList<HttpRequest> requests() const;
    // The bytes of streamed bodies written so far.
    qint64 streamedBytes() const;
    void clearRequests();

signals:
    void requestReceived();

private:
    void onNewConnection();
    void onReadyRead(QTcpSocket* a_socket);
    void serve(QTcpSocket* a_socket, HttpRequest const& a_request);
    void servePicture(QTcpSocket* a_socket, HttpRequest const& a_request, QByteArray const& a_picture);
    // Writes the head, then body bytes as the socket takes them.
    void stream(QTcpSocket* a_socket, QByteArray const& a_head);
    static void respond(QTcpSocket* a_socket, QByteArray const& a_status,
        QList<QPair<QByteArray, QByteArray>> const& a_headers, QByteArray const& a_body, bool a_withBody);

    QTcpServer m_server;
    QHash<QTcpSocket*, QByteArray> m_pending;
    QHash<QByteArray, QByteArray> m_pictures;
    QList<HttpRequest> m_requests;
    Fault m_fault = Fault::None;
    QByteArray m_redirectFrom;
    QByteArray m_redirectTo;
    QList<QByteArray> m_postCookies;
    qint64 m_streamed = 0;
};

} // namespace NSandbox::NHttp
