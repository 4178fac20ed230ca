#pragma once

#include <zyl/network/check.h>
#include <zyl/network/protocolexceptions.h>

#include <type_traits>

namespace NZylNetwork {

// Runs a call of the plug-in's own code for a caller outside it (the kernel,
// Qt): a protocol exception stops there with a logged check. A call that
// answers a pointer answers null then; one that answers nothing answers
// whether it ran to its end.
template <class Call> auto guarded(Call a_call)
{
    using Result = decltype(a_call());
    try {
        if constexpr (std::is_void_v<Result>) {
            a_call();
            return true;
        } else {
            return a_call();
        }
    } catch (CProtocolException const&) {
        ZYL_NETWORK_CHECK(!"a protocol exception reached the plug-in's edge");
        if constexpr (std::is_void_v<Result>)
            return false;
        else
            return Result();
    }
}

} // namespace NZylNetwork
