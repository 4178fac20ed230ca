#pragma once

#include <chrono>
#include <functional>

// Waits in the event loop, handling each event as it comes, until a
// condition holds. QTest::qWaitFor sleeps 10 ms between its rounds, and a
// busy machine stretches each sleep further: a chain of tens of socket and
// queued hops then outlasts the scaled waits of the program it drives.
namespace eventWait {

// Only ends a wait whose condition never comes: far beyond what a crowded
// machine adds to any wait of the suite.
constexpr std::chrono::milliseconds kCeiling { 120000 };

// Whether the condition held, checked at once and then every 2 ms, and
// not again once it held. Deferred deletes are sent as the loop goes, as
// qWaitFor does.
bool until(std::function<bool()> const& a_condition, std::chrono::milliseconds a_ceiling = kCeiling);

} // namespace eventWait
