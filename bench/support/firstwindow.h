#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// Another program's first window on the X server of $DISPLAY, timed by the
// server's own MapNotify event of the first top-level window mapped after
// the start, and the program's resident and proportional memory a while
// later.
struct FirstWindowRun
{
    double startToMappedMs = -1;
    double residentKb = -1;
    double proportionalKb = -1;
};

// Negative figures when no X server answers, the program does not start or
// no window is mapped within a_limitMs. The program is ended afterwards.
FirstWindowRun firstWindowRun(QString const& a_program, QStringList const& a_arguments,
    QProcessEnvironment const& a_environment, int a_limitMs, int a_settleMs);
