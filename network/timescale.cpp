/*
 * Scales timer intervals by a process-wide factor and supplies a steady clock that callers can
 * push forward.
 */
#include <zyl/network/timescale.h>

#include <QtGlobal>

#include <atomic>

namespace NZylNetwork {

namespace {

double g_timeScale = 1.0;
std::atomic<std::chrono::milliseconds::rep> g_clockOffsetMs { 0 };

} // namespace

void setTimeScale(double a_scale)
{
    g_timeScale = a_scale;
}

int scaledInterval(int a_milliseconds)
{
    // At factor 0.5, 25 gives 13; a negative product gives 0.
    return qMax(0, qRound(a_milliseconds * g_timeScale));
}

std::chrono::steady_clock::time_point networkNow()
{
    return std::chrono::steady_clock::now() + std::chrono::milliseconds(g_clockOffsetMs.load());
}

void advanceNetworkClock(std::chrono::milliseconds a_step)
{
    // Steps of zero or less are ignored, so networkNow() never runs backwards.
    if (a_step.count() > 0)
        g_clockOffsetMs.fetch_add(a_step.count());
}

} // namespace NZylNetwork
