/*
 * Serves stored pictures over HTTP on loopback and misbehaves in one chosen way at a time. Bytes
 * gather per socket in m_pending until a request is whole; it is then recorded, handed to serve()
 * and announced, in that order. serve() settles what needs no picture and leaves the rest to
 * servePicture(); both use respond() for an ordinary answer and stream() for an oversized one. The
 * fault is looked up for each request, so a change applies from the next one on, while a stream
 * already running carries on.
 */
#include "httpstandin.h"

#include <QTcpSocket>

namespace NSandbox::NHttp {

namespace {

constexpr char kHttpStandInSuffix[] = "/_mrimavatar";
constexpr char kHttpStandInHugeHead[] = "HTTP/1.1 200 OK\r\nContent-Length: 10737418240\r\n\r\n";
// What a stream writes at most before it closes: far past any picture, and
// little enough for a client that takes it all.
constexpr qint64 kHttpStandInStreamCap = qint64(64) << 20;
constexpr int kHttpStandInChunk = 64 * 1024;

// "bytes=a-b" of a body of a_size bytes: the first and the last byte asked
// for, the last clamped to the body; false when no byte of it is asked for.
bool httpStandInRange(QByteArray const& a_value, qint64 a_size, qint64& a_first, qint64& a_last)
{
    if (!a_value.startsWith("bytes="))
        return false;
    // A list such as "bytes=0-1,4-5" splits into three parts and is refused; the caller then sends
    // the whole picture.
    QList<QByteArray> const ends = a_value.mid(6).split('-');
    if (ends.size() != 2)
        return false;
    bool firstRead = false;
    a_first = ends[0].toLongLong(&firstRead);
    bool lastRead = false;
    // An open end means the last byte: "bytes=100-" of 250 bytes gives 100 to 249. "bytes=-5" has
    // no first number and is refused below.
    a_last = ends[1].isEmpty() ? a_size - 1 : ends[1].toLongLong(&lastRead);
    if (!firstRead || (!ends[1].isEmpty() && !lastRead))
        return false;
    // Of 500 bytes, 0-1023 becomes 0-499, while 600-700 becomes 600-499 and is refused. An empty
    // body has -1 as its last byte, so no range fits it.
    a_last = qMin(a_last, a_size - 1);
    return a_first <= a_last;
}

} // namespace

QByteArray HttpRequest::header(QByteArray const& a_name) const
{
    for (auto const& pair : headers) {
        if (pair.first.toLower() == a_name.toLower())
            return pair.second;
    }
    return {};
}

CHttpStandIn::CHttpStandIn(QObject* a_parent)
    : QObject(a_parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &CHttpStandIn::onNewConnection);
}

bool CHttpStandIn::listen(quint16 a_port)
{
    return m_server.listen(QHostAddress::LocalHost, a_port);
}

quint16 CHttpStandIn::port() const
{
    return m_server.serverPort();
}

QString CHttpStandIn::address() const
{
    return QStringLiteral("127.0.0.1:%1").arg(port());
}

QByteArray CHttpStandIn::picturePath(QString const& a_address)
{
    QString const local = a_address.section(QLatin1Char('@'), 0, 0);
    QString domain = a_address.section(QLatin1Char('@'), 1);
    domain.remove(QStringLiteral(".ru"));
    return '/' + domain.toUtf8() + '/' + local.toUtf8() + kHttpStandInSuffix;
}

void CHttpStandIn::setPicture(QString const& a_address, QByteArray const& a_bytes)
{
    m_pictures.insert(picturePath(a_address), a_bytes);
}

void CHttpStandIn::setFault(Fault a_fault)
{
    m_fault = a_fault;
}

void CHttpStandIn::setRedirect(QByteArray const& a_from, QByteArray const& a_to)
{
    m_redirectFrom = a_from;
    m_redirectTo = a_to;
}

void CHttpStandIn::setPostCookies(QList<QByteArray> const& a_values)
{
    m_postCookies = a_values;
}

QList<HttpRequest> CHttpStandIn::requests() const
{
    return m_requests;
}

qint64 CHttpStandIn::streamedBytes() const
{
    return m_streamed;
}

void CHttpStandIn::clearRequests()
{
    m_requests.clear();
}

void CHttpStandIn::onNewConnection()
{
    // One signal may stand for several waiting connections, so the queue is emptied each time.
    while (QTcpSocket* const socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            // The key is the socket's pointer, which a later socket may get again, so the entry
            // must not outlive this one.
            m_pending.remove(socket);
            socket->deleteLater();
        });
    }
}

void CHttpStandIn::onReadyRead(QTcpSocket* a_socket)
{
    QByteArray& pending = m_pending[a_socket];
    pending += a_socket->readAll();
    for (;;) {
        // A request may come in pieces, or several at once: the loop takes each whole one and
        // leaves the rest for the next readyRead.
        int const end = pending.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        QList<QByteArray> lines = pending.left(end).split('\n');
        // trimmed() takes off the carriage return that splitting at the line feed leaves.
        QList<QByteArray> const start = lines.takeFirst().trimmed().split(' ');
        HttpRequest request;
        request.method = start.value(0);
        request.target = start.value(1);
        for (QByteArray const& line : lines) {
            int const colon = line.indexOf(':');
            if (colon > 0)
                request.headers.append({ line.left(colon).trimmed(), line.mid(colon + 1).trimmed() });
        }
        // Without a Content-Length the body counts as empty. While the body is incomplete nothing
        // is removed, so the head is parsed again when more bytes come.
        int const length = request.header("Content-Length").toInt();
        if (pending.size() < end + 4 + length)
            return;
        request.body = pending.mid(end + 4, length);
        pending.remove(0, end + 4 + length);
        // Recorded before it is served, so that requests() also shows those a silent fault leaves
        // unanswered.
        m_requests.append(request);
        serve(a_socket, request);
        emit requestReceived();
    }
}

void CHttpStandIn::serve(QTcpSocket* a_socket, HttpRequest const& a_request)
{
    // The order of the checks decides which rule wins. Silent and HugeLength come before the POST
    // answer and so cover it; the redirect comes before ServerError and NotFound and still works
    // under them.
    if (m_fault == Fault::Silent || (m_fault == Fault::SilentGet && a_request.method == "GET"))
        return;
    if (m_fault == Fault::HugeLength) {
        if (a_request.method == "HEAD")
            a_socket->write(kHttpStandInHugeHead);
        else
            stream(a_socket, kHttpStandInHugeHead);
        return;
    }
    if (a_request.method == "POST") {
        QList<QPair<QByteArray, QByteArray>> headers;
        for (QByteArray const& cookie : m_postCookies)
            headers.append({ "Set-Cookie", cookie });
        respond(a_socket, "200 OK", headers, "ok", true);
        return;
    }
    if (a_request.method != "HEAD" && a_request.method != "GET") {
        respond(a_socket, "405 Method Not Allowed", {}, {}, true);
        return;
    }
    // Compared with the target as sent, before any decoding; an empty m_redirectFrom means no
    // redirect is set.
    if (!m_redirectFrom.isEmpty() && a_request.target == m_redirectFrom) {
        respond(a_socket, "302 Found", { { "Location", m_redirectTo } }, {}, true);
        return;
    }
    if (m_fault == Fault::ServerError) {
        respond(a_socket, "500 Internal Server Error", {}, "broken", a_request.method == "GET");
        return;
    }
    QByteArray const path = QByteArray::fromPercentEncoding(a_request.target);
    auto const picture = m_pictures.constFind(path);
    if (m_fault == Fault::NotFound || picture == m_pictures.constEnd()) {
        respond(a_socket, "404 Not Found", {}, "no such picture", a_request.method == "GET");
        return;
    }
    servePicture(a_socket, a_request, m_fault == Fault::EmptyPicture ? QByteArray() : picture.value());
}

void CHttpStandIn::servePicture(QTcpSocket* a_socket, HttpRequest const& a_request, QByteArray const& a_picture)
{
    bool const get = a_request.method == "GET";
    QList<QPair<QByteArray, QByteArray>> headers { { "Content-Type", "image/jpeg" } };
    // With no length announced, the close marks the end of the body. disconnectFromHost() waits
    // until the written bytes are out, so none are lost.
    if (m_fault == Fault::NoContentLength) {
        QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: image/jpeg\r\nConnection: close\r\n\r\n";
        a_socket->write(get ? head + a_picture : head);
        a_socket->disconnectFromHost();
        return;
    }
    if (m_fault == Fault::EndlessBody && get) {
        stream(a_socket, "HTTP/1.1 200 OK\r\nContent-Type: image/jpeg\r\nConnection: close\r\n\r\n");
        return;
    }
    if (m_fault == Fault::CloseMidBody && get) {
        // A picture of 1001 bytes is announced as 1001 and cut after 500.
        a_socket->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(a_picture.size()) + "\r\n\r\n"
            + a_picture.left(a_picture.size() / 2));
        a_socket->disconnectFromHost();
        return;
    }
    qint64 first = 0;
    qint64 last = 0;
    // A range that cannot be met falls through to the whole picture with a 200.
    if (get && m_fault != Fault::IgnoreRange
        && httpStandInRange(a_request.header("Range"), a_picture.size(), first, last)) {
        headers.append({ "Content-Range",
            "bytes " + QByteArray::number(first) + '-' + QByteArray::number(last) + '/'
                + QByteArray::number(a_picture.size()) });
        // Both ends are inclusive, hence the added one: 0 to 499 is 500 bytes.
        respond(a_socket, "206 Partial Content", headers, a_picture.mid(int(first), int(last - first + 1)), true);
        return;
    }
    respond(a_socket, "200 OK", headers, a_picture, get);
}

void CHttpStandIn::stream(QTcpSocket* a_socket, QByteArray const& a_head)
{
    a_socket->write(a_head);
    QByteArray const chunk(kHttpStandInChunk, 'x');
    auto const more = [this, a_socket, chunk] {
        if (a_socket->state() != QAbstractSocket::ConnectedState)
            return;
        // Queues about 256 KiB at a time and refills on bytesWritten, so a slow client does not
        // make the buffer grow. m_streamed adds up over all connections, so the cap, 1024 chunks,
        // holds for their sum.
        while (a_socket->bytesToWrite() < 4 * kHttpStandInChunk && m_streamed < kHttpStandInStreamCap) {
            a_socket->write(chunk);
            m_streamed += chunk.size();
        }
        if (m_streamed >= kHttpStandInStreamCap && a_socket->bytesToWrite() == 0)
            a_socket->disconnectFromHost();
    };
    connect(a_socket, &QTcpSocket::bytesWritten, this, more);
    more();
}

void CHttpStandIn::respond(QTcpSocket* a_socket, QByteArray const& a_status,
    QList<QPair<QByteArray, QByteArray>> const& a_headers, QByteArray const& a_body, bool a_withBody)
{
    QByteArray bytes = "HTTP/1.1 " + a_status + "\r\n";
    for (auto const& header : a_headers)
        bytes += header.first + ": " + header.second + "\r\n";
    // The length is that of the body even when the body is left out, so a HEAD learns the size a
    // GET would bring.
    bytes += "Content-Length: " + QByteArray::number(a_body.size()) + "\r\n\r\n";
    if (a_withBody)
        bytes += a_body;
    a_socket->write(bytes);
}

} // namespace NSandbox::NHttp
