#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QTcpServer>

class QTcpSocket;

namespace NSandbox::NMrim {

// A scripted peer of the MRIM file transfer with its own line writer and
// reader. As a sender it listens on 127.0.0.1, answers the first line of
// whoever connects with its hello and answers each file request with the
// bytes scripted for the name, whatever their count. As a receiver it
// connects and writes what the test gives it, or fetches the files it is
// given: its hello, and after the sender's one file request at a time,
// each taken at its size; it closes after the last.
class CMrimFilePeer : public QObject
{
    Q_OBJECT
public:
    explicit CMrimFilePeer(QString a_uin, QObject* a_parent = nullptr);

    // A line of the protocol: the text as UTF-8 and one zero byte.
    static QByteArray line(QString const& a_text);

    bool listen();
    // "127.0.0.1:port" of the listener.
    QString address() const;
    quint16 port() const;
    void serve(QString const& a_name, QByteArray const& a_bytes);

    // To 127.0.0.1, from a_from where it is given.
    void connectTo(quint16 a_port, QHostAddress const& a_from = {});
    void write(QByteArray const& a_bytes);
    // Names with their sizes, in order.
    void fetch(quint16 a_port, QList<QPair<QString, quint32>> const& a_files);

    // How many peers connected to the listener.
    int connections() const;
    bool isConnected() const;
    // The socket was closed by the other side or could not connect.
    bool wasClosed() const;
    // Every byte received.
    QByteArray received() const;
    // The lines a sender received, without their zero bytes.
    QList<QByteArray> lines() const;

private:
    void take(QTcpSocket* a_socket);
    void onReadyRead();
    void onLine(QByteArray const& a_line);
    void takeFetched();
    void requestNext();

    QString m_uin;
    QTcpServer m_server;
    QTcpSocket* m_socket = nullptr;
    bool m_sender = false;
    int m_connections = 0;
    bool m_closed = false;
    QByteArray m_received;
    QByteArray m_pending;
    QList<QByteArray> m_lines;
    QHash<QString, QByteArray> m_files;
    // What a fetching receiver still asks for, and the bytes of the file
    // on its way.
    bool m_fetching = false;
    bool m_greeted = false;
    QList<QPair<QString, quint32>> m_wanted;
    qint64 m_fileLeft = 0;
};

} // namespace NSandbox::NMrim
