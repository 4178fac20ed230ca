/*
 * Shows two calendars side by side and keeps the first day from passing the last: a change of
 * either selection runs one slot, which undoes a crossing and then narrows the range of both
 * calendars. The chosen days are read from the calendars themselves once the dialog is accepted.
 */
#include "historycalendar.h"

#include <weftline/application/wall_clock.h>
#include <weftline/reference/asserter.h>

#include <QCalendarWidget>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>

namespace {
char const kFromLabel[] = QT_TRANSLATE_NOOP("QObject", "Начальная дата для поиска истории");
char const kToLabel[] = QT_TRANSLATE_NOOP("QObject", "Конечная дата для поиска истории");
} // namespace

CHistoryCalendar::CHistoryCalendar(QWidget* a_parent, Qt::WindowFlags a_flags)
    : QDialog(a_parent, a_flags)
    , m_from(new QCalendarWidget(this))
    , m_to(new QCalendarWidget(this))
    , m_buttonBox(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this))
{
    auto* const grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QCoreApplication::translate("QObject", kFromLabel), this), 0, 0);
    grid->addWidget(new QLabel(QCoreApplication::translate("QObject", kToLabel), this), 0, 1);
    grid->addWidget(m_from, 1, 0);
    grid->addWidget(m_to, 1, 1);
    grid->addWidget(m_buttonBox, 2, 1);

    QDate const today = timeSeam::currentDate();
    // Set before the connections, so the slot does not run yet: the calendars have no limits until
    // the first change.
    m_from->setSelectedDate(today);
    m_to->setSelectedDate(today);
    ZYL_ASSERT(connect(m_buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept));
    ZYL_ASSERT(connect(m_buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject));
    ZYL_ASSERT(connect(m_from, &QCalendarWidget::selectionChanged, this, &CHistoryCalendar::fromOrToChanged));
    ZYL_ASSERT(connect(m_to, &QCalendarWidget::selectionChanged, this, &CHistoryCalendar::fromOrToChanged));
}

void CHistoryCalendar::fromOrToChanged()
{
    // The calendar just changed gives way: with both on 15 May, picking 20 May as the first day
    // brings it back to 15 May. That runs the slot again, which finds the days equal.
    if (m_from->selectedDate() > m_to->selectedDate()) {
        if (sender() == m_to)
            m_to->setSelectedDate(m_from->selectedDate());
        else
            m_from->setSelectedDate(m_to->selectedDate());
    }
    m_from->setMaximumDate(m_to->selectedDate());
    m_to->setMinimumDate(m_from->selectedDate());
}
