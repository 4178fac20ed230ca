/*
 * Stores the details of a failed call as named properties on the error, where a handler can read
 * them by key.
 */
#include "callerrors.h"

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
