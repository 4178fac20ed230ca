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

void CMrimFilePeer::connectTo(quint16 a_port)
{
    auto* const socket = new QTcpSocket(this);
    take(socket);
    connect(socket, &QAbstractSocket::errorOccurred, this, [this] { m_closed = true; });
    socket->connectToHost(QHostAddress::LocalHost, a_port);
}

void CMrimFilePeer::take(QTcpSocket* a_socket)
{
    a_socket->setParent(this);
    m_socket = a_socket;
    m_closed = false;
    connect(a_socket, &QIODevice::readyRead, this, &CMrimFilePeer::onReadyRead);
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
    if (!m_sender)
        return;
    m_pending += bytes;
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
    QString const name = QString::fromUtf8(a_line.mid(int(sizeof(kPeerGetFile)) - 1));
    auto const file = m_files.constFind(name);
    if (file != m_files.constEnd())
        write(file.value());
}

} // namespace NSandbox::NMrim
