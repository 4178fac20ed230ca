/*
 * Reads the steady clock plus an offset shared by the whole process, which advanceMonotonic()
 * moves forward.
 */
#include <weftline/application/monotonic_clock.h>

#include <weftline/reference/asserter.h>

#include <atomic>

namespace timeSeam {

namespace {
std::atomic<std::chrono::milliseconds::rep> s_monotonicOffsetMs { 0 };
} // namespace

std::chrono::steady_clock::time_point monotonicNow()
{
    return std::chrono::steady_clock::now()
        + std::chrono::milliseconds(s_monotonicOffsetMs.load(std::memory_order_relaxed));
}

void advanceMonotonic(std::chrono::milliseconds a_step)
{
    // A negative step could make monotonicNow() run backwards, which its callers' time differences
    // don't expect.
    ZYL_ASSERT(a_step.count() >= 0);
    s_monotonicOffsetMs.fetch_add(a_step.count(), std::memory_order_relaxed);
}

} // namespace timeSeam
