/*
 * Extracts the service's numeric fault code from a failure, so that callers can branch on it.
 */
#include "commands/faultcode.h"

#include "callerrors.h"

namespace NZylServer {

int faultCode(sequence::exception const& a_error)
{
    auto const* fault = dynamic_cast<ZylServerResponceFailed const*>(a_error.get());
    return fault ? fault->property(QStringLiteral("code")).toInt() : -1;
}

} // namespace NZylServer
