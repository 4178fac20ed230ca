/*
 * Counts back from the given day: for 15 May a week starts on 8 May and a month on 15 April.
 */
#include "historyperiod.h"

namespace {
constexpr int kWeekDays = 7;
} // namespace

QPair<QDate, QDate> historyPeriod(EHistoryPeriod a_period, QDate const& a_today)
{
    switch (a_period) {
    case EHistoryPeriod::Day:
        return { a_today, a_today };
    case EHistoryPeriod::Week:
        return { a_today.addDays(-kWeekDays), a_today };
    case EHistoryPeriod::Month:
        break;
    }
    return { a_today.addMonths(-1), a_today };
}
