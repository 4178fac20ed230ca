#pragma once

#include <QString>

// The system's load averages over 1, 5 and 15 minutes as /proc/loadavg
// gives them, printed beside a figure: "?" when they cannot be read.
QString loadAverages();

// The last minute's load average, for a benchmark's counters: -1 when it
// cannot be read.
double lastMinuteLoad();
