/*
 * A zero-interval timer numbers the turns, note() stores the current number, and the number stored
 * most often gives the result.
 */
#include "turn_counter.h"

#include <zyl/network/timescale.h>

#include <QHash>

#include <algorithm>

CTurnCounter::CTurnCounter()
{
    m_timer.setInterval(0);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { ++m_turns; });
    m_timer.start();
}

void CTurnCounter::note(std::chrono::milliseconds a_spent)
{
    m_noted.append(m_turns);
    NZylNetwork::advanceNetworkClock(a_spent);
}

int CTurnCounter::mostInOneTurn() const
{
    QHash<int, int> perTurn;
    // Notes in turns 4, 4 and 5 give counts 2 and 1, so the result is 2.
    for (int const turn : m_noted)
        ++perTurn[turn];
    int most = 0;
    for (int const count : perTurn)
        most = std::max(most, count);
    return most;
}
