#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QTcpServer>

class QTcpSocket;

// A loopback server for socket tests: to the first client it plays a script
// of byte chunks, each after its pause, and it records what it receives. It
// keeps the connection open after the script, and says nothing when the
// script is empty.
class CScriptedByteServer : public QObject
{
    Q_OBJECT
public:
    struct Step
    {
        int pauseMs;
        QByteArray bytes;
    };

    explicit CScriptedByteServer(QList<Step> a_script = {}, QObject* a_parent = nullptr);

    // "127.0.0.1:port" of the listening server.
    QString address() const;
    quint16 port() const;

    bool hasClient() const { return m_client != nullptr; }
    QByteArray received() const { return m_received; }
    // Steps whose bytes have been written so far.
    int stepsPlayed() const { return m_played; }

signals:
    void stepPlayed(int a_index);

private:
    void onNewConnection();
    void playNext();

    QTcpServer m_server;
    QList<Step> m_script;
    QTcpSocket* m_client = nullptr;
    QByteArray m_received;
    int m_played = 0;
};
