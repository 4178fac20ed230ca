// The session's directory operations: contact search and information, and
// the user's own entry.
#include "oscarconnection.h"

#include "requests/contactinfoquery.h"
#include "requests/setinforequest.h"

namespace NZylNetwork::NOscar {

using namespace NErrors;

// The counter is 16 bits wide, so the id after 65535 is 0.
quint16 COscarConnection::nextIcqRequestId()
{
    return m_icqRequestId++;
}

void COscarConnection::reportContactFound(QHash<QString, QVariant> const& a_info)
{
    onContactFound(a_info);
}

// The criteria are set before the page, and it is setPage's result that the caller receives. The
// query is not launched here.
CQuery* COscarConnection::createSearchRequest(QHash<QString, QVariant> const& a_criteria, quint16 a_page)
{
    if (!m_socket)
        return failing(NotConnected);
    auto* const query = new CContactInfoQuery(this);
    query->setRequestParams(a_criteria);
    return query->setPage(a_page);
}

// Without a session the caller still gets a query, one that fails with NotConnected, rather than
// null.
CQuery* COscarConnection::createSetInfoRequest(QHash<QString, QVariant> const& a_info)
{
    if (!m_socket)
        return failing(NotConnected);
    return new CSetInfoRequest(this, a_info);
}

} // namespace NZylNetwork::NOscar
