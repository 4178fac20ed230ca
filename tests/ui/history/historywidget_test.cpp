/*
 * Drives the viewer through its menu, search line and period dialog on a fixed clock, and reads
 * back what it asked and what it shows. Each search makes a query that the fake history keeps in a
 * list and that records its calls as text, so the tests compare both the number of queries and the
 * exact calls of the last one. Opening the viewer already makes the first query, so results,
 * failures and the service's login have to be set up before open() when they concern that search.
 */
#include "historycalendar.h"
#include "support/qt_printers.h"
#include "support/texts/visible_texts.h"
#include "ui/history/fakes/history_viewer_world.h"
#include <zyl/kernel/izylcontactgroup.h>

#include <QCalendarWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

QString const kNoService = QStringLiteral(
    "Нет соединения с ZYL сервером| Вам будет показана история общения сохраненная на Вашем компьютере.");
QString const kQueryFailed = QStringLiteral("Ошибка запроса к серверу ZYL|При обработке истории возникла ошибка");

// The calls a search makes on its query, in order. The period covers whole days, from the first
// second of the first to the last second of the last. An empty pattern is still set and leaves the
// entry "setPattern " with its trailing space.
QStringList searchOf(QString const& a_from, QString const& a_to, QString const& a_pattern = QString())
{
    return { QStringLiteral("setPeriod %1 00:00:00 %2 23:59:59").arg(a_from, a_to),
        QStringLiteral("setPattern ") + a_pattern, QStringLiteral("addTalker 300"), QStringLiteral("process") };
}

} // namespace

// A new viewer searches the last month at once, with an empty text; without
// a logged-in service it says so and searches the local store all the same.
TEST(HistoryViewerTest, OpeningSearchesTheLastMonthAndWarnsWithoutTheService)
{
    // A month before 31 March would be 31 February; Qt's month arithmetic falls back to the last
    // day of that month, the 29th in 2024.
    HistoryViewerWorld history(QDateTime(QDate(2024, 3, 31), QTime(12, 0)));
    HistoryWidget* const viewer = history.open();
    ASSERT_TRUE(viewer);
    ASSERT_EQ(history.world.history->queries.size(), 1);
    EXPECT_EQ(history.lastQuery().calls, searchOf(QStringLiteral("2024-02-29"), QStringLiteral("2024-03-31")));
    EXPECT_EQ(viewer->windowTitle(), QStringLiteral("История: Иван, 29.02.2024 – 31.03.2024"));
    EXPECT_EQ(history.world.gui->warnings, QStringList { kNoService });
    EXPECT_EQ(viewer->size(), QSize(600, 400));
    // The first search has delivered by the time open() returns, so the bar is already put away.
    EXPECT_TRUE(HistoryViewerWorld::progressBar(viewer)->isHidden());
}

// Esc closes the viewer from its search line as from anywhere in it; the
// line keeps its text until then.
TEST(HistoryViewerTest, EscapeClosesTheViewer)
{
    HistoryViewerWorld history(QDateTime(QDate(2024, 3, 31), QTime(12, 0)));
    // Becomes null if closing deletes the viewer, which lets the last check accept a deleted
    // viewer as well as a hidden one.
    QPointer<HistoryWidget> const viewer = history.open();
    ASSERT_TRUE(viewer);
    viewer->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(viewer.data()));
    auto* const line = viewer->findChild<QLineEdit*>();
    ASSERT_TRUE(line);
    line->setText(QStringLiteral("при"));
    EXPECT_TRUE(viewer->isVisible());
    QTest::keyClick(line, Qt::Key_Escape);
    // Gives a close or deletion that was put off to the event loop its chance to run.
    deliverEvents();
    EXPECT_TRUE(!viewer || !viewer->isVisible());
}

// The counterpart of the opening test: with the service logged in, the same single search is made
// and no warning appears.
TEST(HistoryViewerTest, ALoggedInServiceIsNotMentioned)
{
    HistoryViewerWorld history(QDateTime(QDate(2024, 3, 31), QTime(12, 0)));
    // Set before opening, since the first search is what would raise the warning.
    history.service->authorized = true;
    ASSERT_TRUE(history.open());
    EXPECT_EQ(history.world.history->queries.size(), 1);
    EXPECT_TRUE(history.world.gui->warnings.isEmpty())
        << history.world.gui->warnings.join(QLatin1Char('\n')).toStdString();
}

// The menu's periods end today; Enter in the search line and the button's
// face search the present period with the typed text.
TEST(HistoryViewerTest, PeriodsAndSearchTriggersStartANewQuery)
{
    HistoryViewerWorld history(QDateTime(QDate(2024, 5, 10), QTime(9, 30)));
    HistoryWidget* const viewer = history.open();
    // The second query, after the one made by opening. Seven days back from 10 May is 3 May, and
    // both ends belong to the period.
    history.choose(viewer, QStringLiteral("Неделя"));
    ASSERT_EQ(history.world.history->queries.size(), 2);
    EXPECT_EQ(history.lastQuery().calls, searchOf(QStringLiteral("2024-05-03"), QStringLiteral("2024-05-10")));
    // The third query: the same day of the previous month, 10 April.
    history.choose(viewer, QStringLiteral("Месяц"));
    EXPECT_EQ(history.lastQuery().calls, searchOf(QStringLiteral("2024-04-10"), QStringLiteral("2024-05-10")));

    // Setting the period starts no search of its own: the Enter below makes the fourth query, not
    // the fifth.
    viewer->setPeriod(QDate(2024, 1, 1), QDate(2024, 1, 31));
    auto* const line = viewer->findChild<QLineEdit*>();
    line->setText(QStringLiteral("кот"));
    QTest::keyClick(line, Qt::Key_Return);
    ASSERT_EQ(history.world.history->queries.size(), 4);
    EXPECT_EQ(history.lastQuery().calls,
        searchOf(QStringLiteral("2024-01-01"), QStringLiteral("2024-01-31"), QStringLiteral("кот")));
    // The text and period stay as they were, so the fifth query repeats the calls of the fourth.
    viewer->findChild<QToolButton*>()->click();
    ASSERT_EQ(history.world.history->queries.size(), 5);
    EXPECT_EQ(history.lastQuery().calls,
        searchOf(QStringLiteral("2024-01-01"), QStringLiteral("2024-01-31"), QStringLiteral("кот")));
}

// Merges a second protocol contact into the first one's contact and expects the search to name
// both numbers.
TEST(HistoryViewerTest, EveryProtocolContactOfTheZylContactIsATalker)
{
    HistoryViewerWorld history(QDateTime(QDate(2024, 3, 31), QTime(12, 0)));
    history.world.lastConnection().account()->onContactAdded(QStringLiteral("301"), 1, {}, 0);
    settleEvents();
    Ptr<IZylContact> const ivan = history.world.zylContact(QStringLiteral("300"));
    Ptr<IIterator<IZylContactGroup>> const groups = ivan->groups();
    // The merge needs a group of the contact to put the other into, and an iterator at its end has
    // none to give.
    ASSERT_TRUE(groups->isValid());
    ivan->merge(history.world.zylContact(QStringLiteral("301")), groups->value());
    settleEvents();
    // Both numbers now lead to one contact. Without this, a failed merge would look like a fault
    // of the search.
    ASSERT_EQ(history.world.zylContact(QStringLiteral("301")), ivan);

    history.open();
    QStringList talkers = history.lastQuery().calls.filter(QStringLiteral("addTalker"));
    // The order in which the talkers are added is left open, so both sides are compared sorted.
    talkers.sort();
    EXPECT_EQ(talkers, (QStringList { QStringLiteral("addTalker 300"), QStringLiteral("addTalker 301") }));
}

// Through the program's translation the progress reads as plain Russian,
// and no text of the viewer is English.
TEST(HistoryViewerTest, TheViewerShowsOnlyTheProgramsOwnWords)
{
    // Made before the viewer, whose texts pass through it, and destroyed after it.
    visibleTexts::ProgramTranslation const translation;
    ASSERT_TRUE(translation.loaded());
    HistoryViewerWorld history(QDateTime(QDate(2024, 3, 31), QTime(12, 0)));
    HistoryWidget* const viewer = history.open();
    // The other tests run without the translation and so expect the untranslated wording of this
    // label.
    EXPECT_EQ(
        HistoryViewerWorld::statusLabel(viewer)->text(), QStringLiteral("Загружено бесед: 100%, сообщений: 100%"));
    QStringList const texts = visibleTexts::of(viewer);
    EXPECT_EQ(visibleTexts::foreign(texts), QStringList()) << texts.join(QStringLiteral(" | ")).toStdString();
}

// Found messages are shown as they arrive and the label counts the
// progress; "Стоп" drops the query, whose later results never show.
TEST(HistoryViewerTest, ResultsShowWithTheirProgressUntilTheSearchStops)
{
    HistoryViewerWorld history(QDateTime(QDate(2024, 3, 31), QTime(12, 0)));
    Ptr<IContact> const ivan = history.world.contact(QStringLiteral("300"));
    // Has to be in place before open(), which runs the search that delivers it.
    history.world.history->nextMessages
        = { fakeIncoming(ivan, QStringLiteral("Привет из марта"), QDateTime(QDate(2024, 3, 20), QTime(10, 0))) };
    HistoryWidget* const viewer = history.open();
    EXPECT_TRUE(HistoryViewerWorld::shownText(viewer).contains(QStringLiteral("Привет из марта")));
    EXPECT_EQ(
        HistoryViewerWorld::statusLabel(viewer)->text(), QStringLiteral("Загруженно Бесед 100%  ,  сообщений 100%"));

    // Kept by reference so that the test can send signals from this query even after the viewer
    // has dropped it.
    CFakeHistoryQuery& query = history.lastQuery();
    // Three of eight is 37.5 per cent and the label shows 37: the fraction is cut off, not
    // rounded. The message counts are left alone, so their part stays at 100.
    query.requestedConversations = 8;
    query.receivedConversations = 3;
    emit query.progress();
    deliverEvents();
    EXPECT_EQ(
        HistoryViewerWorld::statusLabel(viewer)->text(), QStringLiteral("Загруженно Бесед 37%  ,  сообщений 100%"));

    history.choose(viewer, QStringLiteral("Стоп"));
    EXPECT_TRUE(HistoryViewerWorld::statusLabel(viewer)->text().isEmpty());
    EXPECT_TRUE(HistoryViewerWorld::progressBar(viewer)->isHidden());
    // A viewer still connected to the query would show this message and fill the label again. The
    // events are delivered before the checks, so a queued signal would have arrived too.
    emit query.message(fakeIncoming(ivan, QStringLiteral("Опоздавшее"), QDateTime(QDate(2024, 3, 21), QTime(10, 0))));
    emit query.progress();
    deliverEvents();
    EXPECT_FALSE(HistoryViewerWorld::shownText(viewer).contains(QStringLiteral("Опоздавшее")));
    EXPECT_TRUE(HistoryViewerWorld::statusLabel(viewer)->text().isEmpty());
}

// A search that found nothing says so, with the text searched for as typed;
// one that found something shows its progress.
TEST(HistoryViewerTest, ASearchWithoutHitsSaysSo)
{
    HistoryViewerWorld history(QDateTime(QDate(2024, 3, 31), QTime(12, 0)));
    HistoryWidget* const viewer = history.open();
    auto* const line = viewer->findChild<QLineEdit*>();
    // Markup is typed on purpose: a label that guessed its format could show bold text in place of
    // the tags.
    line->setText(QStringLiteral("<b>кот</b>"));
    QTest::keyClick(line, Qt::Key_Return);
    deliverEvents();
    QLabel* const status = HistoryViewerWorld::statusLabel(viewer);
    EXPECT_EQ(status->text(), QStringLiteral("Ничего не найдено: «<b>кот</b>»"));
    // Plain text format is what keeps the tags visible as they were typed.
    EXPECT_EQ(status->textFormat(), Qt::PlainText);

    Ptr<IContact> const ivan = history.world.contact(QStringLiteral("300"));
    history.world.history->nextMessages
        = { fakeIncoming(ivan, QStringLiteral("кот пришёл"), QDateTime(QDate(2024, 3, 20), QTime(10, 0))) };
    // The same label has to go back from the message about no hits to the progress once a search
    // finds something.
    line->setText(QStringLiteral("кот"));
    QTest::keyClick(line, Qt::Key_Return);
    deliverEvents();
    EXPECT_TRUE(HistoryViewerWorld::shownText(viewer).contains(QStringLiteral("кот пришёл")));
    EXPECT_EQ(status->text(), QStringLiteral("Загруженно Бесед 100%  ,  сообщений 100%"));
}

// A failed query is reported and what it found stays; an account without a
// history gives no query, reported the same way, and the viewer stays open.
TEST(HistoryViewerTest, FailuresAreReportedAndTheViewerStaysOpen)
{
    HistoryViewerWorld history(QDateTime(QDate(2024, 3, 31), QTime(12, 0)));
    // Keeps the warning about the missing service out of the list, so that the failure is its only
    // entry.
    history.service->authorized = true;
    Ptr<IContact> const ivan = history.world.contact(QStringLiteral("300"));
    history.world.history->nextMessages
        = { fakeIncoming(ivan, QStringLiteral("Уцелевшее"), QDateTime(QDate(2024, 3, 20), QTime(10, 0))) };
    HistoryWidget* const viewer = history.open();
    // The message was delivered while the viewer opened, so the failure comes after a partial
    // result, which has to survive it.
    history.lastQuery().fail();
    deliverEvents();
    EXPECT_EQ(history.world.gui->warnings, QStringList { kQueryFailed });
    EXPECT_TRUE(HistoryViewerWorld::shownText(viewer).contains(QStringLiteral("Уцелевшее")));

    // Emptied so that the second report is checked by itself.
    history.world.gui->warnings.clear();
    // From here on the history answers with a null query, which the viewer has to report instead
    // of using.
    history.world.history->answerNull = true;
    history.choose(viewer, QStringLiteral("Неделя"));
    EXPECT_EQ(history.world.gui->warnings, QStringList { kQueryFailed });
    EXPECT_EQ(history.world.window().historyOf(history.world.zylContact(QStringLiteral("300"))), viewer);
    // Unlike a query that fails midway, a new search clears the earlier results even when it gets
    // no query.
    EXPECT_TRUE(HistoryViewerWorld::shownText(viewer).isEmpty());
}

// The custom period comes from the dialog, which never lets the last day
// lie before the first; Cancel searches nothing.
TEST(HistoryViewerTest, TheCustomPeriodComesFromTheDialogInOrder)
{
    HistoryViewerWorld history(QDateTime(QDate(2024, 3, 31), QTime(12, 0)));
    HistoryWidget* const viewer = history.open();
    history.choose(viewer, QStringLiteral("Период..."));
    CHistoryCalendar* const calendar = viewer->calendar();
    ASSERT_TRUE(calendar->isVisible());
    // The dialog does not block the viewer, and the test can go on working with it while it is
    // open.
    EXPECT_FALSE(calendar->isModal());
    // Both calendars start at today, not at the ends of the period just searched, which began on
    // 29 February.
    EXPECT_EQ(calendar->from()->selectedDate(), QDate(2024, 3, 31));
    EXPECT_EQ(calendar->to()->selectedDate(), QDate(2024, 3, 31));

    // Choosing the first day moves the lower limit of the last day along with it.
    calendar->from()->setSelectedDate(QDate(2024, 3, 10));
    EXPECT_EQ(calendar->to()->minimumDate(), QDate(2024, 3, 10));
    // The 5th lies below the limit of the 10th, so the calendar settles on the 10th instead.
    calendar->to()->setSelectedDate(QDate(2024, 3, 5));
    EXPECT_EQ(calendar->to()->selectedDate(), QDate(2024, 3, 10));
    calendar->to()->setSelectedDate(QDate(2024, 3, 15));
    // The limit works the other way too: the first day can no longer pass the 15th.
    EXPECT_EQ(calendar->from()->maximumDate(), QDate(2024, 3, 15));

    calendar->reject();
    deliverEvents();
    // Still only the query made by opening.
    EXPECT_EQ(history.world.history->queries.size(), 1);
    // Nothing is chosen anew here: the dialog keeps the days picked before Cancel, and accepting
    // it searches the 10th to the 15th.
    history.choose(viewer, QStringLiteral("Период..."));
    calendar->accept();
    deliverEvents();
    ASSERT_EQ(history.world.history->queries.size(), 2);
    EXPECT_EQ(history.lastQuery().calls, searchOf(QStringLiteral("2024-03-10"), QStringLiteral("2024-03-15")));
    EXPECT_EQ(viewer->windowTitle(), QStringLiteral("История: Иван, 10.03.2024 – 15.03.2024"));
}

// The store delivers conversation by conversation; the view still shows
// the messages in time order, a late one between its neighbours.
TEST(HistoryViewerTest, MessagesShowInTimeOrderWhateverTheirArrival)
{
    HistoryViewerWorld history(QDateTime(QDate(2024, 3, 31), QTime(12, 0)));
    Ptr<IContact> const ivan = history.world.contact(QStringLiteral("300"));
    QDate const day(2024, 3, 20);
    // Arrives as 10:00, 10:02, 10:01, 9:00, so one message has to go between two that are already
    // shown and another before them all.
    history.world.history->nextMessages = {
        fakeIncoming(ivan, QStringLiteral("первое"), QDateTime(day, QTime(10, 0))),
        fakeIncoming(ivan, QStringLiteral("третье"), QDateTime(day, QTime(10, 2))),
        fakeIncoming(ivan, QStringLiteral("второе"), QDateTime(day, QTime(10, 1))),
        fakeIncoming(ivan, QStringLiteral("нулевое"), QDateTime(day, QTime(9, 0))),
    };
    QString const shown = HistoryViewerWorld::shownText(history.open());
    QStringList order;
    // Each message takes one line, and what follows the last ": " is its text. The texts above
    // must therefore not contain that pair of characters themselves.
    for (QString const& line : shown.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        order.append(line.section(QStringLiteral(": "), -1));
    EXPECT_EQ(order,
        (QStringList {
            QStringLiteral("нулевое"), QStringLiteral("первое"), QStringLiteral("второе"), QStringLiteral("третье") }))
        << shown.toStdString();
}
