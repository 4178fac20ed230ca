/*
 * Plays either end of a file transfer over loopback TCP, where zero-terminated text lines are
 * followed by raw file bytes. Both the accepted and the outgoing socket pass through take(), and
 * what arrives gathers in m_pending. onReadyRead() then goes by role: a fetching peer counts off
 * file bytes in takeFetched(), a listening one cuts lines and answers them in onLine(), and a
 * plain connector just records. A file has to be given to serve() before it is asked for, since a
 * request for an unknown name gets no answer.
 */
#include "mrimfilepeer.h"

#include <QTcpSocket>

#include <utility>

namespace NSandbox::NMrim {

namespace {

constexpr char kPeerHello[] = "MRA_FT_HELLO ";
constexpr char kPeerGetFile[] = "MRA_FT_GET_FILE ";

} // namespace

CMrimFilePeer::CMrimFilePeer(QString a_uin, QObject* a_parent)
    : QObject(a_parent)
    , m_uin(std::move(a_uin))
{
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* const socket = m_server.nextPendingConnection()) {
            ++m_connections;
            take(socket);
        }
    });
}

QByteArray CMrimFilePeer::line(QString const& a_text)
{
    return a_text.toUtf8() + '\0';
}

bool CMrimFilePeer::listen()
{
    // Without this flag onReadyRead() would store the bytes but not cut them into lines.
    m_sender = true;
    return m_server.listen(QHostAddress::LocalHost);
}

QString CMrimFilePeer::address() const
{
    return QStringLiteral("127.0.0.1:%1").arg(port());
}

quint16 CMrimFilePeer::port() const
{
    return m_server.serverPort();
}

void CMrimFilePeer::serve(QString const& a_name, QByteArray const& a_bytes)
{
    m_files.insert(a_name, a_bytes);
}

void CMrimFilePeer::connectTo(quint16 a_port, QHostAddress const& a_from)
{
    auto* const socket = new QTcpSocket(this);
    // take() clears m_closed, so it has to run before the attempt to connect, whose failure sets
    // the flag. A failed attempt emits no disconnected signal, hence the extra handler for errors.
    take(socket);
    connect(socket, &QAbstractSocket::errorOccurred, this, [this] { m_closed = true; });
    if (!a_from.isNull())
        socket->bind(a_from);
    socket->connectToHost(QHostAddress::LocalHost, a_port);
}

void CMrimFilePeer::fetch(quint16 a_port, QList<QPair<QString, quint32>> const& a_files)
{
    m_fetching = true;
    m_wanted = a_files;
    connectTo(a_port);
    connect(m_socket, &QAbstractSocket::connected, this, [this] { write(line(QLatin1String(kPeerHello) + m_uin)); });
}

void CMrimFilePeer::take(QTcpSocket* a_socket)
{
    a_socket->setParent(this);
    // Later writes go to this newest socket; earlier ones stay children of the peer and still feed
    // onReadyRead().
    m_socket = a_socket;
    m_closed = false;
    connect(a_socket, &QIODevice::readyRead, this, &CMrimFilePeer::onReadyRead);
    // This fires for the peer's own close too, so a finished fetch also ends with m_closed true.
    connect(a_socket, &QAbstractSocket::disconnected, this, [this] { m_closed = true; });
}

void CMrimFilePeer::write(QByteArray const& a_bytes)
{
    if (m_socket)
        m_socket->write(a_bytes);
}

int CMrimFilePeer::connections() const
{
    return m_connections;
}

bool CMrimFilePeer::isConnected() const
{
    return m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

bool CMrimFilePeer::wasClosed() const
{
    return m_closed;
}

QByteArray CMrimFilePeer::received() const
{
    return m_received;
}

QList<QByteArray> CMrimFilePeer::lines() const
{
    return m_lines;
}

void CMrimFilePeer::onReadyRead()
{
    auto* const socket = qobject_cast<QTcpSocket*>(sender());
    if (!socket)
        return;
    QByteArray const bytes = socket->readAll();
    m_received += bytes;
    m_pending += bytes;
    if (m_fetching) {
        takeFetched();
        return;
    }
    if (!m_sender)
        return;
    // One read may hold several lines or part of one: from A, zero, B, zero, C the loop takes A
    // and B, and C waits for its zero.
    for (int end = m_pending.indexOf('\0'); end >= 0; end = m_pending.indexOf('\0')) {
        QByteArray const text = m_pending.left(end);
        m_pending.remove(0, end + 1);
        m_lines << text;
        onLine(text);
    }
}

void CMrimFilePeer::onLine(QByteArray const& a_line)
{
    if (a_line.startsWith(kPeerHello)) {
        write(line(QLatin1String(kPeerHello) + m_uin));
        return;
    }
    if (!a_line.startsWith(kPeerGetFile))
        return;
    // sizeof counts the literal's closing zero, so 17 - 1 = 16 bytes of prefix are cut off and the
    // rest is the name.
    QString const name = QString::fromUtf8(a_line.mid(int(sizeof(kPeerGetFile)) - 1));
    auto const file = m_files.constFind(name);
    if (file != m_files.constEnd())
        write(file.value());
}

void CMrimFilePeer::takeFetched()
{
    // The first line counts as the sender's hello whatever it says. Bytes after it fall through to
    // the loop below.
    if (!m_greeted) {
        int const end = m_pending.indexOf('\0');
        if (end < 0)
            return;
        m_lines << m_pending.left(end);
        m_pending.remove(0, end + 1);
        m_greeted = true;
        requestNext();
    }
    // With files of 5 and 3 bytes wanted, the first 5 bytes bring m_fileLeft to 0, requestNext()
    // sets it to 3, and the loop goes on with whatever is still pending.
    while (m_fileLeft > 0 && !m_pending.isEmpty()) {
        qint64 const taken = qMin<qint64>(m_fileLeft, m_pending.size());
        m_pending.remove(0, int(taken));
        m_fileLeft -= taken;
        if (m_fileLeft == 0)
            requestNext();
    }
}

void CMrimFilePeer::requestNext()
{
    // An empty file is had as soon as it is asked for.
    while (!m_wanted.isEmpty()) {
        QPair<QString, quint32> const next = m_wanted.takeFirst();
        write(line(QLatin1String(kPeerGetFile) + next.first));
        m_fileLeft = next.second;
        if (m_fileLeft > 0)
            return;
    }
    // The close waits until written data is out, so a request for an empty last file still leaves.
    if (m_socket)
        m_socket->disconnectFromHost();
}

} // namespace NSandbox::NMrim
