/*
 * Checks where failures end up once nobody else handles them. A failed result given
 * show_notification as its exception callback raises the error when events are pumped, and the
 * test application records what the dispatch made of it. The log is checked separately, for the
 * single record that unhadled_exception writes.
 */
#include "support/recording_sink.h"
#include "support/test_application.h"
#include <weftline/logger/levels.h>
#include <weftline/sequence/check_exception.h>
#include <weftline/sequence/deferred_result.h>
#include <weftline/sequence/report.h>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// show_notification raises every failure into the dispatch, which sends
// notifications on to the notification centre and shows the rest as critical
// errors: a failure that is a notification is shown, not dropped.
TEST(ShowNotification, RaisesFailuresIntoTheDispatch)
{
    struct Case
    {
        char const* name;
        // Allocated once in the table and given to an owning handle in the loop, so each pointer
        // may be used for one pass only.
        std::exception const* error;
        char const* kind;
    };
    // A plain std::logic_error is classed with the notifications, while a std::runtime_error is
    // not. An empty handle is still reported, as "unknown".
    std::vector<Case> const cases = {
        { "check exception", new CCheckException(QStringLiteral("shown")), "notification" },
        { "logic error", new std::logic_error("logic"), "notification" },
        { "runtime error", new std::runtime_error("crash"), "runtime error" },
        { "empty", nullptr, "unknown" },
    };
    for (Case const& item : cases) {
        SCOPED_TRACE(item.name);
        CTestApplication::instance()->takeReports();
        sequence::exception const failure(item.error);
        sequence::makeException<int>(failure).add_exception_callback(&sequence::show_notification);
        processPostedEvents();
        auto const reports = CTestApplication::instance()->takeReports();
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports.front().kind, item.kind);
        // Comparing addresses shows that the original object travels through the dispatch, not a
        // copy.
        EXPECT_EQ(reports.front().exception.get(), item.error);
    }
}

TEST(UnhandledException, WritesOneCriticalRecord)
{
    logRecords().take();
    sequence::unhadled_exception();
    auto const records = logRecords().take();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records.front().level, mlog::LL_CRITICAL);
    EXPECT_EQ(records.front().message, L"Необработанное исключение в sequence");
}

} // namespace
