#pragma once

#include "requests/oscarquery.h"

#include <QByteArray>
#include <QTimer>

namespace NZylNetwork::NOscar {

// Activates a freshly opened connection: on the server's hello it presents
// the cookie, answers server ready with the family versions and runs the
// set-up steps as the server's handshake frames arrive. A main session
// (service mode 0) completes on 0B/02, a service session when its set-up has.
// Servers exist that send neither a message of the day nor 0B/02: a main
// session that has heard 01/18 starts its rate step without 01/13 after
// kQuietServerMs, and counts as ready kQuietServerMs after its client ready.
class CActivationRequest : public COscarQuery
{
    Q_OBJECT
public:
    static constexpr int kQuietServerMs = 1000;

    CActivationRequest(
        COscarConnection* a_session, OscarSocket* a_socket, QByteArray const& a_cookie, unsigned int a_serviceMode);

    void start() override;
    void onResponse(OscarPacket* a_packet) override;

signals:
    void readyToSetup();

private slots:
    void activate();
    void onQueryFailed();
    void onServerQuiet();

private:
    void sendNewConnection();
    void sendCapabilities();
    void handleGenericPacket(_SNAC_HEADER const& a_header);
    // The rate step starts once, on 01/13 or when it does not come.
    void startSetup();

    QByteArray m_authCookie;
    unsigned int m_serviceMode;
    bool m_setupStarted = false;
    bool m_clientReadySent = false;
    QTimer m_quiet;
};

} // namespace NZylNetwork::NOscar
