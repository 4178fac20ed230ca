#pragma once

#include <QDateTime>
#include <QString>

// The date text of a message compared with today: "Сегодня h:mm:ss" (or
// only the time, for a theme), yesterday, the day before, a weekday in this
// week, a day of this year, or the full date.
QString messageDateText(QDateTime const& a_time, bool a_themeToday);
// The same against a today the caller read from the clock already.
QString messageDateText(QDateTime const& a_time, bool a_themeToday, QDate const& a_today);
