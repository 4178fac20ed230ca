#pragma once

#include <QElapsedTimer>
#include <QTimer>

// The longest turn of the event loop while it runs: a zero timer fires once
// in each turn, so no turn is longer than the longest gap between firings.
class CTurnWatch
{
public:
    CTurnWatch();

    void start();
    void stop();
    // -1 when it never ran.
    double longestMs() const;

private:
    void beat();

    QTimer m_beat;
    QElapsedTimer m_sinceBeat;
    qint64 m_longestNs = 0;
};
