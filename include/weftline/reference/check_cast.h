#pragma once

#include <weftline/reference/asserter.h>

#include <type_traits>

// Between raw pointers, for an object whose class is known (an event of a
// known type): check_cast<QMyEvent*>(event). The object must be of that class.
template <class TargetPointer, class U, class = std::enable_if_t<std::is_pointer_v<TargetPointer>>>
TargetPointer check_cast(U* a_source)
{
    auto converted = dynamic_cast<TargetPointer>(a_source);
    if (!converted)
        ZYL_ASSERT_FAIL("can't cast object in check cast");
    return converted;
}
