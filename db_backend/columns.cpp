/*
 * Converts between Qt date-times and unsigned 32-bit seconds, and fills a typed target from one
 * column of the current row.
 */
#include "columns.h"

#include <QSqlQuery>
#include <QVariant>

namespace NHistory::db {

namespace {

quint32 const kInvalidTime = 4294967295u;

} // namespace

quint32 toTime_t(QDateTime const& a_time)
{
    if (!a_time.isValid())
        return kInvalidTime;
    qint64 const seconds = a_time.toSecsSinceEpoch();
    // Both ends are checked before narrowing: 4294967296 would otherwise wrap to 0 and pass for
    // 1970.
    return seconds < 0 || seconds > qint64(kInvalidTime) ? kInvalidTime : quint32(seconds);
}

QDateTime fromTime_t(qint64 a_seconds)
{
    // The narrowing maps a stored -1 to 4294967295 and 4294967297 to 1.
    return QDateTime::fromSecsSinceEpoch(qint64(quint32(a_seconds)), Qt::LocalTime);
}

void saveTo(long long& a_target, Result const& a_row, int a_column)
{
    a_target = a_row.query.value(a_column).toLongLong();
}

void saveTo(QDateTime& a_target, Result const& a_row, int a_column)
{
    a_target = fromTime_t(a_row.query.value(a_column).toLongLong());
}

void saveTo(QString& a_target, Result const& a_row, int a_column)
{
    a_target = a_row.query.value(a_column).toString();
}

} // namespace NHistory::db
