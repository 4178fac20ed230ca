#pragma once

#include "parsers/mrimcontactlistparser.h"

#include <QDateTime>

namespace NZylNetwork::NMailRu {

class CMailRuConnection;
class CMailRuContactList;

// The server's list taken into the connection's mirror a slice of records at
// a time: each record merged, each contact's presence and time of arrival
// passed on as the list gives them.
class CMrimListIntake
{
public:
    enum class Step
    {
        More,
        Done,
        // The body ended before its contacts, or the list is past its
        // bounds: it cannot be trusted.
        Fault,
    };

    CMrimListIntake(CMailRuConnection& a_session, CMailRuContactList& a_mirror, MrimContactListBody a_body);

    // Takes at most a_records more records.
    Step takeSlice(int a_records);

private:
    void passPresence(MrimContactListItem const& a_contact);

    CMailRuConnection& m_session;
    CMailRuContactList& m_mirror;
    CMrimContactListReader m_reader;
    // One clock read for the list, in UTC: a local reading looks up the
    // time zone each time.
    QDateTime const m_arrival = QDateTime::currentDateTimeUtc();
};

} // namespace NZylNetwork::NMailRu
