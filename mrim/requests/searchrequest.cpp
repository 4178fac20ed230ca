/*
 * Writes the stored search parameters as one packet through CSearchCoder and hands whatever comes
 * back to the base handler's endWithAnswer(). The parameters have to be set before start(), which
 * puts them into the packet; without a socket it fails before anything is written.
 */
#include "requests/searchrequest.h"

#include "mrimcommands.h"
#include "mrimconstants.h"
#include "mrimsocket.h"
#include "searchcoder.h"

namespace NZylNetwork::NMailRu {

CSearchRequest::CSearchRequest(CMailRuConnection* a_session)
    : CMrimDefaultHandler(a_session)
{
}

void CSearchRequest::setSearchParams(QHash<QString, QVariant> const& a_params)
{
    m_params = a_params;
}

void CSearchRequest::start()
{
    CMrimSocket* const connection = socket();
    if (!connection) {
        failWith(NErrors::NotConnected);
        return;
    }
    XPacket<CMailRuParser> packet;
    addMrimHeader(&packet, kMrimWpRequest, true);
    packet.appendValue(m_params, kMrimSearchParamsValue);
    packet.write<CSearchCoder>(connection);
    failUnlessAnswered();
}

void CSearchRequest::onResponse(XPacket<CMailRuParser>* a_packet)
{
    endWithAnswer(a_packet);
}

} // namespace NZylNetwork::NMailRu
