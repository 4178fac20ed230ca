#pragma once

#include "requests/oscarquery.h"

namespace NZylNetwork::NOscar {

// Loads the whole server-side list once after sign-on: every part of the
// reply goes into the session's store as it comes, and the request completes
// with the last part, or at once when the server says the list is unchanged.
class CContactListRequest : public COscarQuery
{
    Q_OBJECT
public:
    // Writes to a_socket, which need not be the session's yet.
    CContactListRequest(COscarConnection* a_session, OscarSocket* a_socket);

    void start() override;
    void onResponse(OscarPacket* a_packet) override;
};

} // namespace NZylNetwork::NOscar
