/*
 * Stretches or shrinks intervals by one factor for the whole process, which CScopedScale sets for
 * its lifetime.
 */
#include <weftline/application/time_seam.h>

#include <weftline/reference/asserter.h>

#include <atomic>
#include <cmath>

namespace timeSeam {

namespace {
std::atomic<double> s_scale { 1.0 };
} // namespace

std::chrono::milliseconds scaled(std::chrono::milliseconds a_interval)
{
    if (a_interval.count() <= 0)
        return a_interval;
    auto const count = static_cast<std::chrono::milliseconds::rep>(std::llround(a_interval.count() * scale()));
    // A positive interval never becomes 0: 5 ms at a scale of 0.01 rounds to 0 and gives 1 ms.
    return std::chrono::milliseconds(count > 0 ? count : 1);
}

double scale()
{
    return s_scale.load(std::memory_order_relaxed);
}

void setScale(double a_scale)
{
    ZYL_ASSERT(a_scale > 0);
    s_scale.store(a_scale, std::memory_order_relaxed);
}

CScopedScale::CScopedScale(double a_scale)
    : m_previous(scale())
{
    setScale(a_scale);
}

CScopedScale::~CScopedScale()
{
    // Nested scopes must end in reverse order, or an older scale comes back.
    setScale(m_previous);
}

} // namespace timeSeam
