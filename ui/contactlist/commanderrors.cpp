/*
 * Adds an errback that posts a CError of the operation; a null result is passed over.
 */
#include "commanderrors.h"

#include <weftline/defer/defer_callbacks.h>

namespace NContactList {

void postCommandErrors(Ptr<defer::defer_base> const& a_result)
{
    if (a_result)
        a_result->addErrback(defer::callback::_callback<notification::CError>(&defer::callback::_post_error));
}

} // namespace NContactList
