/*
 * Measures the gaps between firings of a zero-interval timer and keeps the largest in nanoseconds;
 * start() clears the last run's figure.
 */
#include "turnwatch.h"

#include <algorithm>

CTurnWatch::CTurnWatch()
{
    m_beat.setInterval(0);
    QObject::connect(&m_beat, &QTimer::timeout, [this] { beat(); });
}

void CTurnWatch::start()
{
    m_longestNs = 0;
    m_sinceBeat.start();
    m_beat.start();
}

void CTurnWatch::stop()
{
    if (!m_beat.isActive())
        return;
    // Counts the gap still open, so that a long turn just before the stop is not lost.
    beat();
    m_beat.stop();
}

double CTurnWatch::longestMs() const
{
    return m_sinceBeat.isValid() ? double(m_longestNs) / 1e6 : -1;
}

void CTurnWatch::beat()
{
    m_longestNs = std::max(m_longestNs, m_sinceBeat.nsecsElapsed());
    m_sinceBeat.start();
}
