/*
 * Checks parallel_try, which starts a list of steps together and completes one result when all of
 * them have reported. Calling the object runs every step function in order within that call; their
 * results arrive later through posted events, so the tests complete a controller, pump, and look
 * at the outcome. The combined result succeeds if no step failed, and otherwise carries a list of
 * the failures. An object can be started once, and after that it refuses copies and further step
 * functions.
 */
#include "outcome.h"
#include "support/recording_sink.h"
#include "support/test_application.h"
#include <weftline/logger/levels.h>
#include <weftline/sequence/chain.h>
#include <weftline/sequence/parallel_try.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using sequence::_void;
using sequence::deferred_result_controller;
using sequence::parallel_try;

namespace {

// The step returns a copy sharing the state of the given result, so a test can keep the controller
// and decide when the step finishes.
parallel_try::step_type stepGiving(_void const& a_result)
{
    return [a_result] { return a_result; };
}

// Returns the text of the refusal, or an empty string if the call went through, and checks the
// exception's type on the way. The text is copied into the returned string before the owner
// deletes the exception.
std::string runningText(std::function<void()> const& a_call)
{
    try {
        a_call();
    } catch (std::exception const* a_error) {
        std::unique_ptr<std::exception const> owned(a_error);
        EXPECT_NE(dynamic_cast<sequence::list_dtry_is_running const*>(a_error), nullptr);
        return owned->what();
    }
    return std::string();
}

TEST(ParallelTry, WithoutStepsSucceedsAtOnceAndReportsLater)
{
    parallel_try steps;
    _void const result = steps();
    // With nothing to wait for, the result is complete on return, yet its callback still waits for
    // the pump.
    EXPECT_TRUE(result.is_execute_callback());
    bool called = false;
    result.add_callback([&] { called = true; });
    EXPECT_FALSE(called);
    processPostedEvents();
    EXPECT_TRUE(called);
}

TEST(ParallelTry, StartsEveryStepInOrderAndSucceedsAfterTheLast)
{
    std::vector<int> started;
    deferred_result_controller<void> first;
    deferred_result_controller<void> second;
    parallel_try steps;
    steps.add_dtry([&] {
        started.push_back(1);
        return first;
    });
    steps.add_dtry([&] {
        started.push_back(2);
        return second;
    });
    auto const outcome = watch<void>(steps());
    // Checked without a pump: the step functions run inside the call, and the second does not wait
    // for the first to finish.
    EXPECT_EQ(started, (std::vector<int> { 1, 2 }));
    // The steps finish in reverse order, so the outcome cannot hang on the last one started.
    second.toResult();
    processPostedEvents();
    EXPECT_TRUE(outcome->pending());
    first.toResult();
    processPostedEvents();
    EXPECT_TRUE(outcome->value);
}

TEST(ParallelTry, CollectsEveryFailureInTheOrderReported)
{
    deferred_result_controller<void> a;
    deferred_result_controller<void> b;
    deferred_result_controller<void> ok;
    parallel_try steps;
    // The list holds copies of the controllers, which still complete the same results as a, b and
    // ok.
    for (auto const& step : { a, b, ok })
        steps.add_dtry(stepGiving(step));
    auto const outcome = watch<void>(steps());
    a.toException(failure("A"));
    ok.toResult();
    processPostedEvents();
    // One failure does not end the run early; the outcome waits until the remaining steps have
    // reported.
    EXPECT_TRUE(outcome->pending()) << "B still runs";
    b.toException(failure("B"));
    processPostedEvents();
    ASSERT_TRUE(outcome->error);
    EXPECT_EQ(outcome->what(), "exception:\n\nA\nB");
    // The combined error can also be walked item by item, so a handler need not parse the joined
    // text.
    auto const* list = dynamic_cast<sequence::exception_list const*>(outcome->error->get());
    ASSERT_NE(list, nullptr);
    std::vector<std::string> texts;
    for (sequence::exception const& item : *list)
        texts.push_back(item.get()->what());
    EXPECT_EQ(texts, (std::vector<std::string> { "A", "B" }));
}

// What a step function throws fails that step alone; the others still start.
// Before, a by-value exception here ended the program, at shutdown too.
TEST(ParallelTry, ThrowingStepCountsAsFailedAndTheRestStillStart)
{
    struct Case
    {
        char const* name;
        std::function<_void()> thrower;
        char const* what;
        // A thrown pointer or handle is taken as an ordinary failure and writes nothing. A value
        // or a foreign type is converted into a failure and leaves one critical record.
        size_t criticalRecords;
    };
    std::vector<Case> const cases = {
        { "pointer", []() -> _void { throw new std::runtime_error("A"); }, "exception:\n\nA", 0 },
        { "sequence::exception", []() -> _void { throw failure("A"); }, "exception:\n\nA", 0 },
        { "by value", []() -> _void { throw std::runtime_error("A"); }, "exception:\n\nA", 1 },
        { "not an exception", []() -> _void { throw 1; },
            "exception:\n\nexception type is not sequence::exception or point to std::exception", 1 },
    };
    for (Case const& item : cases) {
        SCOPED_TRACE(item.name);
        // Emptied for each case, so records of the previous one are not counted again.
        logRecords().take();
        bool laterStarted = false;
        parallel_try steps;
        steps.add_dtry(item.thrower);
        steps.add_dtry([&] {
            laterStarted = true;
            return sequence::makeResult();
        });
        auto const outcome = watch<void>(steps());
        EXPECT_TRUE(laterStarted);
        processPostedEvents();
        EXPECT_EQ(outcome->what(), item.what);
        EXPECT_EQ(logRecords().take(mlog::LL_CRITICAL).size(), item.criticalRecords);
    }
}

TEST(ParallelTry, StartedObjectRefusesASecondRunCopiesAndSteps)
{
    parallel_try steps;
    // Even an empty list, which completes at once, counts as started from here on.
    steps();
    EXPECT_EQ(runningText([&] { steps(); }), "deferred try list is running");
    // The copy constructor itself throws, so no second object can come to share a run in progress.
    EXPECT_EQ(runningText([&] { parallel_try copy(steps); }), "deferred try list is running");
    EXPECT_EQ(runningText([&] { steps.add_dtry(stepGiving(sequence::makeResult())); }), "deferred try list is running");
    processPostedEvents();
}

// The plug-in manager's close: a parallel_try as a deferred step of a chain.
TEST(ParallelTry, AsAChainStepItsFailuresReachTheChain)
{
    parallel_try steps;
    steps.add_dtry(stepGiving(sequence::makeException<void>(failure("close failed"))));
    steps.add_dtry(stepGiving(sequence::makeResult()));
    bool finalized = false;
    // The steps are handed over unstarted, since a second run would be refused. finalize_ must run
    // even though a step failed.
    auto const outcome = watch<void>(sequence::new_started().dtry_(steps).finalize_([&] { finalized = true; }));
    processPostedEvents();
    EXPECT_TRUE(finalized);
    EXPECT_EQ(outcome->what(), "exception:\n\nclose failed");
}

// Results registered after others reported must not share their index.
TEST(ParallelTry, LateRegisteredResultIsAwaitedOnItsOwn)
{
    deferred_result_controller<void> first;
    deferred_result_controller<void> second;
    deferred_result_controller<void> late;
    parallel_try steps;
    steps.add_dtry(stepGiving(first));
    steps.add_dtry(stepGiving(second));
    auto const outcome = watch<void>(steps());
    first.toResult();
    processPostedEvents();
    // Unlike add_dtry, add_result is accepted after the start. One of two results has reported by
    // now, so an index counted from those still awaited would be 1, which is already taken by
    // second when counting from 0.
    steps.add_result(late);
    second.toResult();
    processPostedEvents();
    // If late shared an entry with second, this one report would settle both and the outcome would
    // be complete too soon.
    EXPECT_TRUE(outcome->pending());
    late.toResult();
    processPostedEvents();
    EXPECT_TRUE(outcome->value);
}

} // namespace
