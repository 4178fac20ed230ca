#pragma once

#include "requests/oscarquery.h"

#include <QHash>
#include <QString>
#include <QTimer>
#include <QVariant>

namespace NZylNetwork::NOscar {

// Writes the user's own directory entry. The server's 15/03 with the
// request's id completes it; its 15/01, or no answer within
// kReplyTimeoutMs, fails it.
class CSetInfoRequest : public COscarQuery
{
    Q_OBJECT
public:
    CSetInfoRequest(COscarConnection* a_session, QHash<QString, QVariant> const& a_info);

    static constexpr int kReplyTimeoutMs = 15000;

    void start() override;
    void onResponse(OscarPacket* a_packet) override;

private:
    void stopWaiting();

    QHash<QString, QVariant> m_ownInfo;
    unsigned int m_requestId = 0;
    QTimer m_timer;
};

} // namespace NZylNetwork::NOscar
