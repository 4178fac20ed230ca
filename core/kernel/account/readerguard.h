#pragma once

#include <utility>

namespace NKernel {

// Logs at ERROR, with the callback's name, the exception in flight; only
// inside a catch block. An error thrown by pointer is freed.
void logCallbackFailure(wchar_t const* a_callback);

// Runs the body of one plug-in callback so that nothing the kernel throws
// travels back into the plug-in: a failure is logged and the callback
// returns normally, with an empty answer when it has one.
template <class Body> auto guardCallback(wchar_t const* a_callback, Body&& a_body) -> decltype(a_body())
{
    using Answer = decltype(a_body());
    try {
        return std::forward<Body>(a_body)();
    } catch (...) {
        logCallbackFailure(a_callback);
        return Answer();
    }
}

} // namespace NKernel
