#pragma once

#include <QHash>
#include <QString>

#include <chrono>
#include <deque>

// Lets at most a number of events of one sender through in any window of the
// monotonic clock (timeSeam::monotonicNow); further ones are refused until
// the oldest that passed has left the window. Refused events do not count.
// Senders quiet for a whole window are forgotten, so that many senders do
// not grow it for good.
class CRateLimit
{
public:
    CRateLimit(int a_count, std::chrono::milliseconds a_window);

    // True when the sender's event may pass; it is then counted.
    bool admit(QString const& a_sender);

private:
    using Clock = std::chrono::steady_clock;

    void forgetQuietSenders(Clock::time_point a_now);

    int m_count;
    std::chrono::milliseconds m_window;
    QHash<QString, std::deque<Clock::time_point>> m_passed;
    int m_forgetAt;
};
