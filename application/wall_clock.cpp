/*
 * Gives the system's date and time, or the fixed one from setCurrentDateTime(), under a mutex.
 */
#include <weftline/application/wall_clock.h>

#include <QMutex>
#include <QMutexLocker>

namespace timeSeam {

namespace {
QMutex s_wallClockMutex;
QDateTime s_fixedNow;
} // namespace

QDateTime currentDateTime()
{
    QMutexLocker const lock(&s_wallClockMutex);
    return s_fixedNow.isValid() ? s_fixedNow : QDateTime::currentDateTime();
}

QDate currentDate()
{
    return currentDateTime().date();
}

void setCurrentDateTime(QDateTime const& a_now)
{
    QMutexLocker const lock(&s_wallClockMutex);
    // An invalid QDateTime brings the system clock back.
    s_fixedNow = a_now;
}

} // namespace timeSeam
