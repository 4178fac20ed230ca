#pragma once

#include "requests/mrimquery.h"

#include <QAbstractSocket>
#include <QByteArray>
#include <QString>
#include <QTimer>

class QTcpSocket;

namespace NZylNetwork::NMailRu {

// Asks the login server for the address of the MRIM server that serves the
// account: the login server writes "host:port" and closes. The query
// completes once that connection has ended, whatever the outcome: an empty
// serverString() tells a failure, with the reason as its last error.
class CServerRequestConnection : public CMrimQuery
{
    Q_OBJECT
public:
    explicit CServerRequestConnection(CMailRuConnection* a_session);

    // The text received, trimmed of white space; empty until the login
    // server has closed, and after a failure.
    QString serverString() const;

    // A login server that neither answers nor closes within this time ends
    // the sign-on.
    static constexpr int kTimeoutMs = 30000;
    // No address is longer; a login server sending more is no login server.
    static constexpr int kMaxAnswer = 1024;

public slots:
    void start() override;
    void onError(QAbstractSocket::SocketError a_error);
    void onDisconnect();
    void onStateChanged();

private slots:
    void onReadyRead();
    void onTimeout();

private:
    QString m_server;
    QTcpSocket* m_socket = nullptr;
    bool m_completed = false;
    QByteArray m_received;
    QTimer m_timeout;
};

} // namespace NZylNetwork::NMailRu
