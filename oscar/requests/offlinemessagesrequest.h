#pragma once

#include "requests/oscarquery.h"

namespace NZylNetwork::NOscar {

// Asks the server for the messages stored while the account was offline
// (the empty 04/10) and completes at once: they come as ordinary 04/07s.
class COfflineMessagesRequest : public COscarQuery
{
    Q_OBJECT
public:
    using COscarQuery::COscarQuery;

    void start() override;
    void onResponse(OscarPacket* a_packet) override;
};

} // namespace NZylNetwork::NOscar
