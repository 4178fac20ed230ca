/*
 * Puts the status and the three parts of the extended status into one packet. The setters only
 * store, so they have to be called before start(), which reads the values once and ends the query
 * in the same call.
 */
#include "requests/setstatusrequest.h"

#include "mrimcommands.h"
#include "mrimconstants.h"
#include "mrimsocket.h"
#include "setstatuscoder.h"

namespace NZylNetwork::NMailRu {

CSetStatusRequest::CSetStatusRequest(CMailRuConnection* a_session)
    : CMrimDefaultHandler(a_session)
{
}

void CSetStatusRequest::setTargetStatus(quint32 a_status)
{
    m_targetStatus = a_status;
}

void CSetStatusRequest::setExtendedStatus(QString const& a_id, QString const& a_title, QString const& a_description)
{
    // The three parts are replaced together; parts that were never set go out as empty strings.
    m_xStatusId = a_id;
    m_xStatusTitle = a_title;
    m_xStatusDescription = a_description;
}

void CSetStatusRequest::start()
{
    CMrimSocket* const connection = socket();
    if (!connection) {
        failWith(NErrors::NotConnected);
        return;
    }
    XPacket<CMailRuParser> packet;
    addMrimHeader(&packet, kMrimChangeStatus, true);
    // Goes out as 0xFFFFFFFF when setTargetStatus() was not called.
    packet.appendValue(m_targetStatus, kMrimStatusValue);
    packet.appendValue(m_xStatusId, kMrimXStatusIdValue);
    packet.appendValue(m_xStatusTitle, kMrimXStatusTitleValue);
    packet.appendValue(m_xStatusDescription, kMrimXStatusDescriptionValue);
    packet.write<CSetStatusCoder>(connection);
    emit complete();
}

} // namespace NZylNetwork::NMailRu
