#pragma once

#include <zyl/db_backend/backend.h>

#include <QDateTime>
#include <QString>

// Times as the file keeps them, unsigned 32-bit seconds since 1970-01-01
// 00:00 UTC, and the column readers of the row readers.
namespace NHistory::db {

// An invalid time, or one outside the 32-bit range, gives 4294967295.
quint32 toTime_t(QDateTime const& a_time);
// Only the low 32 bits count; the time is in local time.
QDateTime fromTime_t(qint64 a_seconds);

// A NULL column gives 0, a null text, or 1970-01-01 00:00 UTC.
void saveTo(long long& a_target, Result const& a_row, int a_column);
void saveTo(QDateTime& a_target, Result const& a_row, int a_column);
void saveTo(QString& a_target, Result const& a_row, int a_column);

} // namespace NHistory::db
