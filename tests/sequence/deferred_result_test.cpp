/*
 * Exercises how a deferred result hands its outcome to callbacks. Completing a result only posts
 * them as events, and they run when processPostedEvents pumps the queue on the application thread.
 * Most tests therefore register, complete, check that nothing has run yet, then pump and check
 * again. Lambdas capture locals by reference, so the queue must be pumped before those locals go
 * out of scope. The log records and dispatch reports are shared between tests and are emptied
 * before a test counts them.
 */
#include "outcome.h"
#include "support/recording_sink.h"
#include "support/test_application.h"
#include <weftline/application/application.h>
#include <weftline/logger/levels.h>
#include <weftline/sequence/deferred_result.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>
#include <vector>

#include <QThread>

using sequence::deferred_result;
using sequence::deferred_result_controller;

namespace {

TEST(DeferredResult, CallbackOfACompletedResultRunsLaterWithItsValue)
{
    std::vector<int> seen;
    deferred_result<int> const result = sequence::makeResult(7);
    result.add_callback([&](int a_value) { seen.push_back(a_value); });
    // Registering on an already completed result posts the callback too, so a caller never sees it
    // run in the middle of its own code.
    EXPECT_TRUE(seen.empty());
    processPostedEvents();
    EXPECT_EQ(seen, std::vector<int> { 7 });
}

TEST(DeferredResult, CallbacksRunInRegistrationOrderThenLateOnes)
{
    std::vector<std::string> order;
    deferred_result_controller<std::string> result;
    result.add_callback([&](std::string const& a_value) { order.push_back("A:" + a_value); });
    result.add_callback([&](std::string const& a_value) { order.push_back("B:" + a_value); });
    result.toResult("v");
    EXPECT_TRUE(order.empty()) << "no callback may run inside the completing call";
    // Registered after completion but before the pump, so its event queues behind those of A and
    // B.
    result.add_callback([&](std::string const& a_value) { order.push_back("C:" + a_value); });
    EXPECT_TRUE(order.empty());
    processPostedEvents();
    EXPECT_EQ(order, (std::vector<std::string> { "A:v", "B:v", "C:v" }));
}

// Each callback gets its own copy, taken when it is posted.
TEST(DeferredResult, EachCallbackHasItsOwnCopy)
{
    std::vector<int> seen;
    deferred_result_controller<std::vector<int>> result;
    // Both callbacks grow their argument from { 1, 2 } to three elements. Had they shared one
    // vector, the second would have recorded 4.
    for (int i = 0; i < 2; ++i) {
        result.add_callback([&seen](std::vector<int> a_value) {
            a_value.push_back(0);
            seen.push_back(static_cast<int>(a_value.size()));
        });
    }
    result.toResult({ 1, 2 });
    processPostedEvents();
    EXPECT_EQ(seen, (std::vector<int> { 3, 3 }));
}

TEST(DeferredResult, OnlyTheCallbacksOfTheOutcomeRun)
{
    deferred_result_controller<int> succeeded;
    deferred_result_controller<int> failed;
    // One pair of watchers is attached before completion and one after it; both must end up with
    // the same picture.
    auto const early = std::make_pair(watch<int>(succeeded), watch<int>(failed));
    succeeded.toResult(1);
    failed.toException(failure("x"));
    auto const late = std::make_pair(watch<int>(succeeded), watch<int>(failed));
    processPostedEvents();
    for (auto const& outcomes : { early, late }) {
        EXPECT_EQ(outcomes.first->value, 1);
        EXPECT_FALSE(outcomes.first->error);
        EXPECT_FALSE(outcomes.second->value);
        EXPECT_EQ(outcomes.second->what(), "x");
    }
}

TEST(DeferredResult, CompletionReleasesTheCallbacksOfTheOtherOutcome)
{
    auto token = std::make_shared<int>(0);
    std::weak_ptr<int> const watched = token;
    deferred_result_controller<void> result;
    result.add_exception_callback([token](sequence::exception const&) { ++*token; });
    // From here the exception callback holds the last reference to the token, so its expiry shows
    // that the callback was destroyed.
    token.reset();
    result.toResult();
    // Checked before the pump: the callback that can no longer run is released inside toResult
    // itself, not when events are handled.
    EXPECT_TRUE(watched.expired());
    processPostedEvents();
}

TEST(DeferredResult, SecondCompletionIsARecoverableAssertionAndTheFirstOutcomeStands)
{
    deferred_result_controller<int> result;
    result.toResult(1);
    std::string const again = assertionText([&] { result.toResult(2); });
    // rfind with position 0 is a prefix test, so whatever follows the @ is not pinned.
    EXPECT_EQ(again.rfind("assert \"!is_execute_callback()\" at weftline/sequence/deferred_result.h@", 0), 0u) << again;
    EXPECT_NE(assertionText([&] { result.toException(failure("late")); }), "");

    deferred_result_controller<void> failed;
    failed.toException(failure("first"));
    EXPECT_EQ(assertionText([&] { failed.toResult(); }).rfind("assert \"!is_execute_exception_callback()\"", 0), 0u);

    // Attached after the refused completions, so it shows that the value 2 and the late failure
    // left no mark on the stored outcome.
    auto const outcome = watch<int>(result);
    processPostedEvents();
    EXPECT_EQ(outcome->value, 1);
    EXPECT_TRUE(result.is_execute_callback());
    EXPECT_FALSE(result.is_execute_exception_callback());
}

TEST(DeferredResult, CompletedOnAWorkerThreadRunsOnTheApplicationThread)
{
    deferred_result_controller<int> result;
    QThread* ranOn = nullptr;
    int value = 0;
    result.add_callback([&](int a_value) {
        ranOn = QThread::currentThread();
        value = a_value;
    });
    // The worker captures a copy of the controller. Copies share one state, which is why the
    // callback registered on the original still runs.
    std::thread worker([result] { result.toResult(5); });
    worker.join();
    // join guarantees that the completion has happened, so a null here means the worker only
    // posted the callback.
    EXPECT_EQ(ranOn, nullptr);
    processPostedEvents();
    EXPECT_EQ(ranOn, QCoreApplication::instance()->thread());
    EXPECT_EQ(value, 5);
}

TEST(DeferredResult, UnwatchedFailureLeavesNoTrace)
{
    logRecords().take();
    {
        // The scope destroys the controller before the pump, so a record written on destruction
        // would be caught as well.
        deferred_result_controller<int> result;
        result.toException(failure("nobody listens"));
    }
    processPostedEvents();
    EXPECT_TRUE(logRecords().take().empty());
}

TEST(DeferredResult, EventTypeIsRegisteredOnceAndHandlesOnlyItsOwnEvents)
{
    int const type = sequence::CEvent::getType();
    EXPECT_GE(type, 1000);
    EXPECT_EQ(sequence::CEvent::registerType(), type);
    EXPECT_EQ(sequence::CEvent::getType(), type);

    // Carries the right type number but is a plain QEvent, so the number alone must not be enough
    // to be accepted.
    QEvent foreign(static_cast<QEvent::Type>(type));
    EXPECT_FALSE(NApplication::_application->tryQtUserEvent(&foreign));
    bool ran = false;
    // Lives on the stack, so the handler must not delete it. Its function runs inside the
    // tryQtUserEvent call, without a pump.
    sequence::CEvent own([&] { ran = true; });
    EXPECT_TRUE(NApplication::_application->tryQtUserEvent(&own));
    EXPECT_TRUE(ran);
}

TEST(DeferredResult, ThrowingCallbackReachesTheDispatchAndTheOthersStillRun)
{
    CTestApplication::instance()->takeReports();
    deferred_result_controller<void> result;
    bool secondRan = false;
    // Registered first on purpose: if the exception stopped the delivery, secondRan would stay
    // false.
    result.add_callback([] { throw new std::runtime_error("callback failed"); });
    result.add_callback([&] { secondRan = true; });
    result.toResult();
    processPostedEvents();
    EXPECT_TRUE(secondRan);
    auto const reports = CTestApplication::instance()->takeReports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports.front().kind, "runtime error");
    EXPECT_EQ(reports.front().text, "callback failed");
}

} // namespace
