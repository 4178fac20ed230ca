#pragma once

namespace NZylNetwork {

// Every interval that the protocol code starts goes through this scale: 1 in
// the program; tests shrink it so that no test waits for the real interval.
void setTimeScale(double a_scale);

// a_milliseconds under the current scale.
int scaledInterval(int a_milliseconds);

} // namespace NZylNetwork
