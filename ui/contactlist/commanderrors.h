#pragma once

#include <weftline/defer/defer_base.h>

namespace NContactList {

// Shows the failure of a kernel operation started by a command to the user.
void postCommandErrors(Ptr<defer::defer_base> const& a_result);

} // namespace NContactList
