/*
 * Finds the peer connection and its socket through the Qt parent on each call; both are null when
 * the parent is not a CMrimTransferConnection.
 */
#include "requests/mrimtransferquery.h"

#include "mrimtransferconnection.h"

namespace NZylNetwork::NMailRu {

CMrimTransferQuery::CMrimTransferQuery(CMrimTransferConnection* a_connection)
    : CQuery(a_connection)
{
}

QTcpSocket* CMrimTransferQuery::socket() const
{
    CMrimTransferConnection const* const owner = connection();
    return owner ? owner->socket() : nullptr;
}

CMrimTransferConnection* CMrimTransferQuery::connection() const
{
    return qobject_cast<CMrimTransferConnection*>(parent());
}

} // namespace NZylNetwork::NMailRu
