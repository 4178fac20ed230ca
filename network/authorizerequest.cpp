/*
 * Carries a contact's authorization request as two parameters; the connection reads the sender
 * back from requestFrom when the user answers.
 */
#include <zyl/network/authorizerequest.h>

#include <zyl/protocol/protocolproperties.h>

namespace NZylNetwork {

CAuthorizeRequest::CAuthorizeRequest(QString const& a_from, QString const& a_reason, CBaseConnection* a_connection)
    : CBaseRequest(a_connection, Authorization)
{
    setParameterValue(NRequests::requestFrom, a_from);
    setParameterValue(NRequests::requestReason, a_reason);
}

} // namespace NZylNetwork
