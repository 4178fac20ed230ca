#pragma once

#include "requests/mrimdefaulthandler.h"

#include <QTimer>

namespace NZylNetwork::NMailRu {

// Signs the account on: started(), which makes the login server be asked;
// onReady() with its answer connects the connection's socket to the MRIM
// server; then the hello, the server's hello answer, the login packet and
// the server's verdict. It completes when the server accepts the login and
// fails otherwise; its last error says why. A server not connected 60 s
// after the start of the connection, or that leaves the hello or the login
// unanswered for 10 s (as a server still starting does, so that the status
// keeper tries again soon), fails it with error 12. Until it ends it is the
// connection's default handler.
class CLoginRequest : public CMrimDefaultHandler
{
    Q_OBJECT
public:
    explicit CLoginRequest(CMailRuConnection* a_session);

    void onResponse(XPacket<CMailRuParser>* a_packet) override;
    void sendLogin();

signals:
    void started();

public slots:
    void start() override;
    void onConnected();
    // The login server's answer, from the completion of a
    // CServerRequestConnection.
    void onReady();

private:
    static constexpr int kSignOnTimeoutMs = 60000;
    static constexpr int kAnswerTimeoutMs = 10000;

    void onTimeout();

    QTimer m_timeout;
};

} // namespace NZylNetwork::NMailRu
