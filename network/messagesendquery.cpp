/*
 * A query that also carries a message id, stored by setId() and read by msgId().
 */
#include <zyl/network/messagesendquery.h>

namespace NZylNetwork {

CMessageSendQuery::CMessageSendQuery(QObject* a_parent)
    : CQuery(a_parent)
{
}

quint64 CMessageSendQuery::msgId() const
{
    return m_id;
}

void CMessageSendQuery::setId(quint64 a_id)
{
    m_id = a_id;
}

} // namespace NZylNetwork
