#pragma once

#include <chrono>

// The one monotonic clock that measures long intervals (an hour between two
// requests, say), so that tests can move it forward instead of waiting. It
// never wraps and ignores changes of the wall clock.
namespace timeSeam {

std::chrono::steady_clock::time_point monotonicNow();

// Moves monotonicNow() forward for every caller; tests only. A step below
// zero is refused: the clock never runs back.
void advanceMonotonic(std::chrono::milliseconds a_step);

} // namespace timeSeam
