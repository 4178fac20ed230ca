#pragma once

#include <zyl/network/baserequest.h>

namespace NZylNetwork {

// A contact asks the user for authorisation: parameters "from" and "reason".
class CAuthorizeRequest : public CBaseRequest
{
    Q_OBJECT
public:
    CAuthorizeRequest(QString const& a_from, QString const& a_reason, CBaseConnection* a_connection);
};

} // namespace NZylNetwork
