/*
 * Drives the dialog without a GUI plug-in, on a fixed clock and with a view made by the function
 * the dialog is given. The period is read before and after the event loop runs, then one time of
 * day is formatted for days ever further from today.
 */
#include "historydialog.h"
#include "ui/history/fakes/history_viewer_world.h"
#include <weftline/application/wall_clock.h>

#include <gtest/gtest.h>

namespace {

// A view that only counts what it is asked.
class CCountingHistoryView : public IHistoryView
{
public:
    // The widget belongs to the parent it is given, so the view keeps a plain pointer and does not
    // delete it.
    explicit CCountingHistoryView(QWidget* a_parent)
        : m_widget(new QWidget(a_parent))
    {
    }
    QWidget* widget() override { return m_widget; }
    void addMessage(Ptr<IMessage> const&) override { ++added; }
    void clear() override { ++cleared; }

    int added = 0;
    int cleared = 0;

private:
    QWidget* m_widget;
};

} // namespace

// The simpler dialog takes the day as its period from the event loop and
// writes dates by their distance from today.
TEST(HistoryDialogTest, ItsPeriodIsTodayAndItsDatesReadByDistance)
{
    timeSeam::setCurrentDateTime(QDateTime(QDate(2024, 5, 10), QTime(12, 0)));
    // Declared before the dialog and so destroyed after it: the dialog holds only a plain pointer
    // to this view.
    std::unique_ptr<CCountingHistoryView> view;
    CHistoryDialog dialog(
        Ptr<IGuiPlugin>(),
        [&view](Ptr<IGuiPlugin> const&, QWidget* a_parent) {
            view = std::make_unique<CCountingHistoryView>(a_parent);
            return view.get();
        },
        nullptr);
    EXPECT_EQ(dialog.size(), QSize(600, 400));
    EXPECT_FALSE(dialog.dateFrom().isValid());
    deliverEvents();
    EXPECT_EQ(dialog.dateFrom(), QDate(2024, 5, 10));
    EXPECT_EQ(dialog.dateTill(), QDate(2024, 5, 10));

    QTime const at(9, 5);
    // 10 May 2024 is a Friday of ISO week 19.
    struct Case
    {
        QDate day;
        QString expected;
    };
    // Monday the 6th shares today's ISO week and reads by weekday; Sunday the 5th is in week 18
    // and reads by day and month; another year gives the short numeric date.
    for (Case const& test : { Case { QDate(2024, 5, 10), QStringLiteral("Сегодня 9:05") },
             Case { QDate(2024, 5, 9), QStringLiteral("Вчера 9:05") },
             Case { QDate(2024, 5, 8), QStringLiteral("Позавчера 9:05") },
             Case { QDate(2024, 5, 6), QDateTime(QDate(2024, 5, 6), at).toString(QStringLiteral("dddd h:mm")) },
             Case { QDate(2024, 5, 5), QDateTime(QDate(2024, 5, 5), at).toString(QStringLiteral("d MMMM h:mm")) },
             Case { QDate(2023, 5, 10), QStringLiteral("10.05.23 9:05") } })
        EXPECT_EQ(dialog.dateFormat(QDateTime(test.day, at)), test.expected) << test.day.toString().toStdString();
    // The fixed clock must not carry over into later tests.
    timeSeam::setCurrentDateTime(QDateTime());
}
