/*
 * Chooses a date pattern by the distance between a date and today, translates it and formats the
 * time with it.
 */
#include "datetext.h"

#include <weftline/application/wall_clock.h>

#include <QCoreApplication>

namespace {

struct DateRow
{
    char const* pattern;
    char const* comment;
};

// toString copies Cyrillic letters as they stand, but a translation in Latin letters needs single
// quotes around its words, or letters such as d and m are read as format codes.
DateRow const kToday { QT_TRANSLATE_NOOP("QObject", "Сегодня h:mm:ss"), nullptr };
DateRow const kThemeToday { "h:mm:ss", nullptr };
DateRow const kYesterday { QT_TRANSLATE_NOOP("QObject", "Вчера h:mm:ss"), nullptr };
DateRow const kDayBefore { QT_TRANSLATE_NOOP("QObject", "Позавчера h:mm:ss"), nullptr };
DateRow const kThisWeek { "dddd h:mm", "Current week" };
DateRow const kThisYear { "d MMMM h:mm", "Current year" };
DateRow const kOther { "dd.MM.yy h:mm", "Common date format" };

DateRow const& rowFor(QDate const& a_date, QDate const& a_today, bool a_themeToday)
{
    // A date after today gives a negative count and goes on to the week and year tests.
    qint64 const days = a_date.daysTo(a_today);
    if (days == 0)
        return a_themeToday ? kThemeToday : kToday;
    if (days == 1)
        return kYesterday;
    if (days == 2)
        return kDayBefore;
    int year = 0;
    int todayYear = 0;
    // Week numbers follow ISO, whose year can differ from the calendar year. 1 January and 31
    // December 2025 both fall in a week 1, but of 2025 and 2026, so only the comparison of the ISO
    // years tells them apart.
    if (a_date.year() == a_today.year() && a_date.weekNumber(&year) == a_today.weekNumber(&todayYear)
        && year == todayYear)
        return kThisWeek;
    if (a_date.year() == a_today.year())
        return kThisYear;
    return kOther;
}

} // namespace

QString messageDateText(QDateTime const& a_time, bool a_themeToday)
{
    return messageDateText(a_time, a_themeToday, timeSeam::currentDate());
}

QString messageDateText(QDateTime const& a_time, bool a_themeToday, QDate const& a_today)
{
    DateRow const& row = rowFor(a_time.date(), a_today, a_themeToday);
    return a_time.toString(QCoreApplication::translate("QObject", row.pattern, row.comment));
}
