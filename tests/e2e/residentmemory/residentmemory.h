#pragma once

#include <QtGlobal>

// The resident set of this process in kB, as /proc tells it; -1 when it
// cannot be read.
long residentKb();

// The same of another process.
long residentKbOf(qint64 a_pid);

// The proportional set of this process in kB: its resident pages, each
// shared page counted as its share among the processes that map it.
long proportionalKb();

// The same of another process.
long proportionalKbOf(qint64 a_pid);
