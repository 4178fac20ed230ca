// The MRIM picture client on the answers of a hostile HTTP host on
// loopback: the first byte tells where the rest splits into the answer to
// the size request (HEAD) and the answer to every other request (the GET of
// the download and a form post). The download and the post must end, each
// with its signal.
#include "support/input.h"

#include "http.h"

#include <QCoreApplication>
#include <QFile>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

namespace {

// Answers each request, once its header has come, with the bytes of its
// kind and closes the connection.
class CRawAnswers : public QObject
{
public:
    CRawAnswers()
    {
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* const socket = m_server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(socket); });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    QString url() const { return QStringLiteral("http://127.0.0.1:%1/a/b/_mrimavatar").arg(m_server.serverPort()); }
    void setAnswers(QByteArray const& a_head, QByteArray const& a_other)
    {
        m_head = a_head;
        m_other = a_other;
    }

private:
    void answer(QTcpSocket* a_socket)
    {
        QByteArray& request = m_requests[a_socket];
        request += a_socket->readAll();
        if (!request.contains("\r\n\r\n"))
            return;
        a_socket->write(request.startsWith("HEAD ") ? m_head : m_other);
        m_requests.remove(a_socket);
        a_socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QByteArray m_head;
    QByteArray m_other;
    QHash<QTcpSocket*, QByteArray> m_requests;
};

template <class Done> void runUntil(Done&& a_done)
{
    while (!a_done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* a_data, std::size_t a_size)
{
    static CRawAnswers* const host = new CRawAnswers;
    static QTemporaryDir const cache;
    QByteArray const input = fuzz::bytes(a_data, a_size);
    if (input.isEmpty())
        return 0;
    int const split = 1 + uchar(input.at(0)) * (input.size() - 1) / 256;
    host->setAnswers(input.mid(1, split - 1), input.mid(split));
    QString const file = cache.filePath(QStringLiteral("avatar"));
    QFile::remove(file);

    CHttp http(nullptr, QNetworkProxy(QNetworkProxy::NoProxy));
    bool downloaded = false;
    bool posted = false;
    QObject::connect(&http, &CHttp::DownLoadFileComplete, [&] { downloaded = true; });
    QObject::connect(&http, &CHttp::DownLoadingAborted, [&] { downloaded = true; });
    QObject::connect(&http, &CHttp::PostRecieved, [&] { posted = true; });
    http.OnStartDownloadFile(host->url(), file);
    runUntil([&] { return downloaded; });
    http.OnPost(host->url(), QStringLiteral("<a/>"), 1);
    runUntil([&] { return posted; });
    return 0;
}
