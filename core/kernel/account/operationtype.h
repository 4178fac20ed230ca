#pragma once

#include <QString>

namespace NKernel {

// The kind of a queued account operation: operations of one kind reach the
// protocol one after another, different kinds side by side.
enum EOperationType
{
    otUnknown = 0,
    otRoasterEdit = 1,
    otRequestAuthorization = 2,
    otGetInfo = 3,
    otGetAvatar = 4,
    otSetAvatar = 5,
};

// "unknown" for any value outside 1 to 5.
QString toString(EOperationType a_type);

} // namespace NKernel
