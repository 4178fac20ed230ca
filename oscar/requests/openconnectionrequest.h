#pragma once

#include "requests/oscarquery.h"

#include <QAbstractSocket>
#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QTimer>

namespace NZylNetwork::NOscar {

class CNewServiceRequest;

// The whole connect operation of a main session: the login connection and
// its sign-on, then the BOS connection and its activation. It always ends:
// a BOS connection that drops or fails before the session is ready, or a
// connect that outlasts kConnectTimeoutMs, fails it and closes its sockets.
// While it runs it is the session's default handler and passes every
// unclaimed packet to its current stage. For a service session it has no
// login stage: the service request's address and cookie start it.
class COpenConnectionRequest : public COscarQuery
{
    Q_OBJECT
public:
    explicit COpenConnectionRequest(COscarConnection* a_session);
    ~COpenConnectionRequest() override;

    // The BOS socket, now the caller's; null when there is none.
    OscarSocket* getConnection();
    // The user went offline: the sockets go and the request fails with 12.
    void cancel();

    void start() override;
    void onResponse(OscarPacket* a_packet) override;

    static constexpr int kConnectTimeoutMs = 60000;
    // A service connection not set up this long after its address came fails.
    static constexpr int kServiceReadyTimeoutMs = 15000;
    // The port of a service server whose address names none.
    static constexpr int kServicePort = 5190;

signals:
    // The sign-on is over; the BOS connection opens next.
    void bosResieved();

private slots:
    void onStateChanged();
    void onBosRequestFailed();
    void onBosReceived();
    void onSocketError(QAbstractSocket::SocketError a_error);
    void onServerStateChanged();
    void onServerError(QAbstractSocket::SocketError a_error);
    void onActivated();
    void onTimeout();

private:
    void onServiceReceived(CNewServiceRequest const* a_service);
    OscarSocket* newSocket();
    void dropSocket();
    // Fails with a_code unless ended, closing what is open.
    void end(NErrors::ProtocolErrors a_code);

    OscarSocket* m_socket = nullptr;
    QString m_server;
    QByteArray m_cookie;
    QPointer<COscarQuery> m_stage;
    NErrors::ProtocolErrors m_serverError = NErrors::UnknownError;
    // 0 for a main session, the service's family for a service session.
    unsigned int m_serviceMode = 0;
    // The login connection is over and the BOS one opens.
    bool m_activating = false;
    QTimer m_timer;
};

} // namespace NZylNetwork::NOscar
