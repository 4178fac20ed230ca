#pragma once

#include <chrono>

namespace NZylNetwork {

// Every interval that the protocol code starts goes through this scale: 1 in
// the program; tests shrink it so that no test waits for the real interval.
void setTimeScale(double a_scale);

// a_milliseconds under the current scale.
int scaledInterval(int a_milliseconds);

// The monotonic clock that measures how long the protocol code has held the
// event loop; tests move it forward instead of spending the time.
std::chrono::steady_clock::time_point networkNow();
// Tests only; a step below zero changes nothing: the clock never runs back.
void advanceNetworkClock(std::chrono::milliseconds a_step);

} // namespace NZylNetwork
