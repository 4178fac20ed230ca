#pragma once

#include <QDate>
#include <QPair>

// The fixed periods of the history windows, each ending today.
enum class EHistoryPeriod
{
    Day,
    Week,
    Month,
};

// The first and the last day of the period; a month back from the 31st of a
// month lands on the last day of a shorter one.
QPair<QDate, QDate> historyPeriod(EHistoryPeriod a_period, QDate const& a_today);
