/*
 * Builds the two ping errors: a wrong answer keeps both numbers as properties, a timeout has only
 * its text.
 */
#include "pingerrors.h"

namespace NZylServer {

InvalidePingError::InvalidePingError(int a_ping, int a_pong)
    : ZylServerError(QStringLiteral("incorect ping responce"))
{
    setProperty(QStringLiteral("ping"), a_ping);
    setProperty(QStringLiteral("pong"), a_pong);
}

PingTimoutError::PingTimoutError()
    : ZylServerError(QStringLiteral("ping timout"))
{
}

} // namespace NZylServer
