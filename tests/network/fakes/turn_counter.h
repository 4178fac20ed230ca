#pragma once

#include <QList>
#include <QTimer>

#include <chrono>

// Counts the turns of the event loop with a timer that fires at each, and
// notes in which turn each event of a test came. note() can also charge the
// event with time of the network clock, as a slow handler would spend it.
class CTurnCounter
{
public:
    CTurnCounter();

    void note(std::chrono::milliseconds a_spent = std::chrono::milliseconds(0));
    int noted() const { return m_noted.size(); }
    // The most events noted in any one turn.
    int mostInOneTurn() const;

private:
    QTimer m_timer;
    int m_turns = 0;
    QList<int> m_noted;
};
