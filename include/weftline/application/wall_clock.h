#pragma once

#include <QDateTime>

// The local date and time that windows show and compare ("now", "today"),
// so that tests can fix it instead of depending on the day they run.
namespace timeSeam {

QDateTime currentDateTime();
QDate currentDate();

// Fixes currentDateTime() for every caller; tests only. A null time gives
// the real clock back.
void setCurrentDateTime(QDateTime const& a_now);

} // namespace timeSeam
