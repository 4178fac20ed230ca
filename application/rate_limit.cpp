/*
 * Admits a limited number of calls per sender within a sliding window, keeping the times of the
 * admitted ones, oldest first.
 */
#include <weftline/application/rate_limit.h>

#include <weftline/application/monotonic_clock.h>
#include <weftline/reference/asserter.h>

#include <algorithm>

namespace {

constexpr int kFirstForget = 64;

} // namespace

CRateLimit::CRateLimit(int a_count, std::chrono::milliseconds a_window)
    : m_count(a_count)
    , m_window(a_window)
    , m_forgetAt(kFirstForget)
{
    ZYL_ASSERT(a_count > 0);
}

bool CRateLimit::admit(QString const& a_sender)
{
    Clock::time_point const now = timeSeam::monotonicNow();
    // Done before the reference below is taken, since erasing could invalidate it.
    if (m_passed.size() >= m_forgetAt)
        forgetQuietSenders(now);
    std::deque<Clock::time_point>& passed = m_passed[a_sender];
    while (!passed.empty() && now - passed.front() >= m_window)
        passed.pop_front();
    // Refused calls aren't recorded. With a count of 2 and a window of 1000 ms, calls at 0 and 400
    // pass, 900 is refused and 1000 passes.
    if (int(passed.size()) >= m_count)
        return false;
    passed.push_back(now);
    return true;
}

void CRateLimit::forgetQuietSenders(Clock::time_point a_now)
{
    for (auto it = m_passed.begin(); it != m_passed.end();) {
        if (it->empty() || a_now - it->back() >= m_window)
            it = m_passed.erase(it);
        else
            ++it;
    }
    // Doubling spaces the sweeps out: 100 senders left give 200, 10 left give 64.
    m_forgetAt = std::max(kFirstForget, 2 * int(m_passed.size()));
}
