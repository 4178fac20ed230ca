#pragma once

#include "requests/oscarquery.h"

#include <QByteArray>
#include <QString>
#include <QTimer>

namespace NZylNetwork::NOscar {

// Asks the BOS server for the buddy-icon service (01/04). A 01/05 naming a
// server completes it with that address and the cookie to present there;
// an error reply, a 01/05 without address, or no answer within
// kReplyTimeoutMs fails it.
class CNewServiceRequest : public COscarQuery
{
    Q_OBJECT
public:
    explicit CNewServiceRequest(COscarConnection* a_session);

    static constexpr int kReplyTimeoutMs = 15000;

    QString serverString() const { return m_server; }
    QByteArray cookie() const { return m_cookie; }

    void start() override;
    void onResponse(OscarPacket* a_packet) override;

private:
    void stopWaiting();

    QString m_server;
    QByteArray m_cookie;
    unsigned int m_requestId = 0;
    QTimer m_timer;
};

} // namespace NZylNetwork::NOscar
