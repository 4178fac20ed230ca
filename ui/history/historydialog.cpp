/*
 * Builds a search line with a period menu above a history view, and keeps the period and the
 * talkers for whoever asks. The menu entries for a week and a month go through storePeriod(),
 * which turns them into dates and stores those without touching the view; messages reach the view
 * one by one through addMessage(). dateFormat() stands apart and uses only the time given and
 * today's date.
 */
#include "historydialog.h"

#include "historyperiod.h"
#include "searchrow.h"
#include <weftline/application/wall_clock.h>
#include <weftline/reference/asserter.h>

#include <QCoreApplication>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace {

char const kFind[] = QT_TRANSLATE_NOOP("QObject", "Найти");
char const kForWeek[] = QT_TRANSLATE_NOOP("QObject", "За неделю");
char const kForMonth[] = QT_TRANSLATE_NOOP("QObject", "За месяц");
char const kForCustom[] = QT_TRANSLATE_NOOP("QObject", "За период...");

constexpr int kDialogWidth = 600;
constexpr int kDialogHeight = 400;

QString dialogText(char const* a_text)
{
    return QCoreApplication::translate("QObject", a_text);
}

} // namespace

CHistoryDialog::CHistoryDialog(Ptr<IGuiPlugin> const& a_plugin, HistoryViewFactory const& a_views, QWidget* a_parent)
    : QWidget(a_parent)
    , m_plugin(a_plugin)
{
    ZYL_ASSERT(a_views);
    // The row object goes away with the constructor; its widgets live on as children of this
    // window.
    SearchRow const row(this, dialogText(kFind), [this] { startSearch(); },
        { { dialogText(kForWeek), [this] { setPeriodWeek(); } },
            { dialogText(kForMonth), [this] { setPeriodMonth(); } },
            { dialogText(kForCustom), [this] { setPeriodCustom(); } } });
    m_search = row.line;
    auto* const column = new QVBoxLayout(this);
    column->addLayout(row.layout);
    // The view draws the smiles of the GUI core's current set itself.
    m_view = a_views(m_plugin, this);
    ZYL_ASSERT(m_view);
    column->addWidget(m_view->widget());
    resize(kDialogWidth, kDialogHeight);
    // Runs on a later turn of the event loop: until then both dates are null, and it replaces a
    // period set before that turn.
    QTimer::singleShot(0, this, &CHistoryDialog::setPeriodDay);
}

CHistoryDialog::~CHistoryDialog() = default;

QString CHistoryDialog::dateFormat(QDateTime const& a_time) const
{
    struct Format
    {
        char const* source;
        char const* comment;
    };
    static Format const kToday { QT_TRANSLATE_NOOP("CHistoryDialog", "Сегодня h:mm"), nullptr };
    static Format const kYesterday { QT_TRANSLATE_NOOP("CHistoryDialog", "Вчера h:mm"), nullptr };
    static Format const kBeforeYesterday { QT_TRANSLATE_NOOP("CHistoryDialog", "Позавчера h:mm"), nullptr };
    static Format const kWeek QT_TRANSLATE_NOOP3("CHistoryDialog", "dddd h:mm", "Current week");
    static Format const kYear QT_TRANSLATE_NOOP3("CHistoryDialog", "d MMMM h:mm", "Current year");
    static Format const kCommon QT_TRANSLATE_NOOP3("CHistoryDialog", "dd.MM.yy h:mm", "Common date format");

    QDate const today = timeSeam::currentDate();
    QDate const day = a_time.date();
    Format const* format = &kCommon;
    // The first match wins, so the order counts. On Friday 17 May 2024, the 16th and the 15th have
    // their own words, Tuesday the 14th shares the week and shows its weekday, the 10th shows day
    // and month, and a day of 2023 the full date.
    if (day == today)
        format = &kToday;
    else if (day == today.addDays(-1))
        format = &kYesterday;
    else if (day == today.addDays(-2))
        format = &kBeforeYesterday;
    else if (day.year() == today.year() && day.weekNumber() == today.weekNumber())
        format = &kWeek;
    else if (day.year() == today.year())
        format = &kYear;
    // The translated text is itself the pattern for toString(): Latin letters such as d, h and m
    // in a translation are read as fields unless quoted.
    return a_time.toString(QCoreApplication::translate("CHistoryDialog", format->source, format->comment));
}

void CHistoryDialog::setTalkers(QList<Ptr<IZylTalker>> a_list)
{
    m_talkers = a_list;
}

void CHistoryDialog::setPeriod(QDate a_from, QDate a_till)
{
    m_dateFrom = a_from;
    m_dateTill = a_till;
}

void CHistoryDialog::setText(QString a_text)
{
    m_search->setText(a_text);
}

void CHistoryDialog::startSearch() { }

void CHistoryDialog::clear()
{
    m_view->clear();
    m_text.clear();
}

void CHistoryDialog::addMessage(Ptr<IMessage> a_message)
{
    if (a_message)
        m_view->addMessage(a_message);
}

void CHistoryDialog::setPeriodDay()
{
    storePeriod(EHistoryPeriod::Day);
}

void CHistoryDialog::setPeriodWeek()
{
    storePeriod(EHistoryPeriod::Week);
}

void CHistoryDialog::setPeriodMonth()
{
    storePeriod(EHistoryPeriod::Month);
}

void CHistoryDialog::storePeriod(EHistoryPeriod a_period)
{
    // Today is asked at each call, so a window left open past midnight counts from the new day at
    // the next choice.
    QPair<QDate, QDate> const period = historyPeriod(a_period, timeSeam::currentDate());
    setPeriod(period.first, period.second);
}

void CHistoryDialog::setPeriodCustom() { }
