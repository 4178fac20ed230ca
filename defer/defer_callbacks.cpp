/*
 * Combines errors as sub-errors and passes them on, with NoError neither added nor posted;
 * add_error gathers into the parameter of a shared wait list, which toErrorWithParamFunc hands to
 * its target.
 */
#include <weftline/defer/defer_callbacks.h>

#include <weftline/defer/wait_list.h>

namespace defer::callback {

notification::CError buildErrorFromError(notification::CError a_outer, notification::CError const& a_inner)
{
    if (a_inner != notification::NoError)
        a_outer.addSubError(a_inner);
    return a_outer;
}

void _post_error(notification::CError const& a_error)
{
    if (a_error != notification::NoError)
        a_error.post_as_notify();
}

void add_error(notification::CError const& a_error, Ptr<wait_list<notification::CError>> const& a_list)
{
    if (a_error != notification::NoError)
        a_list->param().addSubError(a_error);
}

// Takes the gathered error as it stands, so it has to run after the last add_error.
void toErrorWithParamFunc(Ptr<defer_base> const& a_target, Ptr<wait_list<notification::CError>> const& a_list)
{
    a_target->error(a_list->param());
}

} // namespace defer::callback
