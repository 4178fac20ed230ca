#pragma once

#include <weftline/defer/defer_base.h>

namespace NKernel {

// One part of an operation spread over several accounts or contacts shows
// its own failure to the user as it happens; the operation's deferred tells
// only the outcome of the whole.
void postFailureOf(Ptr<defer::defer_base> const& a_part);

} // namespace NKernel
