#pragma once

#include "requests/mrimquery.h"

namespace NZylNetwork::NMailRu {

// Asks the server for a web-mail key (0x1024); completes with the key of a
// 0x1025 with status 1, fails on any other status.
class COpenMailBoxRequest : public CMrimQuery
{
    Q_OBJECT
public:
    explicit COpenMailBoxRequest(CMailRuConnection* a_session);

    // Fails with 9 without a socket.
    void start() override;
    void onResponse(XPacket<CMailRuParser>* a_packet) override;
    QString key() const;

private:
    QString m_key;
};

} // namespace NZylNetwork::NMailRu
