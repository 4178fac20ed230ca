#include "callerrors.h"

namespace NZylServer {

ConnectionNotFoundError::ConnectionNotFoundError(QString const& a_accountId)
    : ZylServerError(QStringLiteral("connection for zyl account not found"))
{
    // An account without an id still names itself, as an empty id.
    setProperty(QStringLiteral("id"), a_accountId.isNull() ? QLatin1String("") : a_accountId);
}

} // namespace NZylServer

void ZylServerResponceError::method(QString const& a_method)
{
    setProperty(QStringLiteral("method"), a_method);
}

void ZylServerResponceError::id(QString const& a_id)
{
    setProperty(QStringLiteral("id"), a_id);
}

ZylServerResponceFailed::ZylServerResponceFailed()
    : ZylServerResponceError(QStringLiteral("fault zyl server responce"))
{
}

void ZylServerInvalidJsonResponceError::invalideJson(QString const& a_json)
{
    setProperty(QStringLiteral("invalideJson"), a_json);
}

ZylServerNotReadyError::ZylServerNotReadyError()
    : ZylServerError(QStringLiteral("zyl server not ready"))
{
}
