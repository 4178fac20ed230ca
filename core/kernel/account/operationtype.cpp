/*
 * Gives the name of an operation's kind by table lookup.
 */
#include "account/operationtype.h"

#include <array>

namespace NKernel {

QString toString(EOperationType a_type)
{
    // Indexed by the enum's values, so the names must keep the order of EOperationType.
    static std::array<char const*, 6> const kOperationTypeNames { "unknown", "roaster edit", "request authorization",
        "get info", "get avatar", "set avatar" };
    if (a_type < 0 || a_type >= int(kOperationTypeNames.size()))
        return QString::fromLatin1(kOperationTypeNames[otUnknown]);
    return QString::fromLatin1(kOperationTypeNames[a_type]);
}

} // namespace NKernel
