#pragma once

#include "requests/oscarquery.h"

#include <QByteArray>

namespace NZylNetwork::NOscar {

// Activates a freshly opened connection: on the server's hello it presents
// the cookie, answers server ready with the family versions and runs the
// set-up steps as the server's handshake frames arrive. A main session
// (service mode 0) completes on 0B/02, a service session when its set-up has.
class CActivationRequest : public COscarQuery
{
    Q_OBJECT
public:
    CActivationRequest(
        COscarConnection* a_session, OscarSocket* a_socket, QByteArray const& a_cookie, unsigned int a_serviceMode);

    void start() override;
    void onResponse(OscarPacket* a_packet) override;

signals:
    void readyToSetup();

private slots:
    void activate();
    void onQueryFailed();

private:
    void sendNewConnection();
    void sendCapabilities();
    void handleGenericPacket(_SNAC_HEADER const& a_header);

    QByteArray m_authCookie;
    unsigned int m_serviceMode;
};

} // namespace NZylNetwork::NOscar
