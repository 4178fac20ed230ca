#pragma once

#include "oscarheaders.h"
#include "requests/oscarquery.h"

#include <QList>

namespace NZylNetwork::NOscar {

class COscarContactList;

// Loads the whole server-side list once after sign-on: every part of the
// reply goes into the session's store as it comes, and the request completes
// with the last part, or at once when the server says the list is unchanged.
// SSI sets no order within a list, and servers exist that list a contact
// ahead of its group, which the account would refuse: a part's groups are
// stored before its other items, and a contact whose group has not come yet
// waits for the end of the list.
class CContactListRequest : public COscarQuery
{
    Q_OBJECT
public:
    // Writes to a_socket, which need not be the session's yet.
    CContactListRequest(COscarConnection* a_session, OscarSocket* a_socket);

    void start() override;
    void onResponse(OscarPacket* a_packet) override;

private:
    void storePart(QList<_LIST_ENTRY> const& a_items, COscarContactList& a_list);
    void storeWaiting(COscarContactList& a_list);

    QList<_LIST_ENTRY> m_waiting;
};

} // namespace NZylNetwork::NOscar
