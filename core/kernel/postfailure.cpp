/*
 * Hangs the error poster on a part's deferred, as an errback for notification::CError failures.
 */
#include "postfailure.h"

#include <weftline/defer/defer_callbacks.h>
#include <weftline/notification/notification_error.h>

namespace NKernel {

void postFailureOf(Ptr<defer::defer_base> const& a_part)
{
    a_part->addErrback(defer::callback::_callback<notification::CError>(&defer::callback::_post_error));
}

} // namespace NKernel
