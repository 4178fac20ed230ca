#pragma once

#include "requests/mrimdefaulthandler.h"

namespace NZylNetwork::NMailRu {

// Signs the account on: started(), which makes the login server be asked;
// onReady() with its answer connects the connection's socket to the MRIM
// server; then the hello, the server's hello answer, the login packet and
// the server's verdict. It completes when the server accepts the login and
// fails otherwise; its last error says why. Until it ends it is the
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
};

} // namespace NZylNetwork::NMailRu
