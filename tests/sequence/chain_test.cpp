/*
 * Builds chains of steps and checks the order they run in, which of them are skipped and what
 * outcome reaches the end. Building a chain runs nothing: the steps come with the posted events,
 * so a test watches the end, lets processPostedEvents() run them and only then looks at the
 * outcome. A value leads on through the try steps and past the catches, an error past the tries to
 * the next catch, and finalize steps run in both cases. A deferred step hands over a result that
 * may come later, and the chain waits for it.
 */
#include "outcome.h"
#include "support/recording_sink.h"
#include "support/test_application.h"
#include <weftline/logger/levels.h>
#include <weftline/sequence/chain.h>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <QThread>

using sequence::deferred_result;
using sequence::new_started;

namespace {

constexpr wchar_t kUnhandled[] = L"Необработанное исключение в sequence";

TEST(Chain, StepsRunLaterOneAfterAnotherWithTheirValues)
{
    std::vector<std::string> order;
    // try_ takes a function that returns the value itself, dtry_ one that returns a deferred
    // result, whose value goes on to the next step. Here 20 becomes 21 and then 42.
    deferred_result<int> const end = new_started()
                                         .try_([&] {
                                             order.push_back("first");
                                             return 20;
                                         })
                                         .dtry_([&](int a_value) {
                                             order.push_back("second");
                                             return sequence::makeResult(a_value + 1);
                                         })
                                         .try_([&](int a_value) {
                                             order.push_back("third");
                                             return a_value * 2;
                                         });
    auto const outcome = watch(end);
    EXPECT_TRUE(order.empty()) << "nothing runs while the chain is built";
    processPostedEvents();
    EXPECT_EQ(order, (std::vector<std::string> { "first", "second", "third" }));
    EXPECT_EQ(outcome->value, 42);
}

TEST(Chain, StepResultTypeMayBeNamed)
{
    // The named type decides what the chain carries: the first function returns an int, yet the
    // next step receives a long. The last step stores 5 * 2 and passes no value on.
    sequence::var<long> stored;
    auto const outcome = watch<void>(new_started()
                                         .try_<long>([] { return 5; })
                                         .dtry_<long>([](long a_value) { return sequence::makeResult(a_value * 2); })
                                         .try_<void>(sequence::save_to(stored)));
    processPostedEvents();
    EXPECT_TRUE(outcome->value);
    EXPECT_EQ(static_cast<long>(stored), 10);
}

TEST(Chain, FailureSkipsTriesAndTheCatchGetsTheSameObject)
{
    sequence::exception const thrown = failure("e");
    bool secondCalled = false;
    std::exception const* caught = nullptr;
    auto const outcome = watch<int>(new_started()
                                        .try_([thrown]() -> int { throw thrown; })
                                        .try_([&](int a_value) {
                                            secondCalled = true;
                                            return a_value;
                                        })
                                        .catch_([&](sequence::exception const& a_error) {
                                            caught = a_error.get();
                                            return -1;
                                        }));
    processPostedEvents();
    EXPECT_FALSE(secondCalled);
    // Compared by address: the error must reach the catch without being copied or wrapped. The -1
    // returned there then ends the chain as a success.
    EXPECT_EQ(caught, thrown.get());
    EXPECT_EQ(outcome->value, -1);
}

TEST(Chain, CatchIsSkippedOnSuccess)
{
    bool catchCalled = false;
    auto const outcome = watch<int>(new_started().try_([] { return 3; }).catch_([&](sequence::exception const&) {
        catchCalled = true;
        return 0;
    }));
    processPostedEvents();
    EXPECT_FALSE(catchCalled);
    EXPECT_EQ(outcome->value, 3);
}

TEST(Chain, FinalizeRunsOnBothRoadsAndPassesTheOutcomeOn)
{
    int finals = 0;
    // The function of finalize_ neither gets nor returns anything, so the value or the error has
    // to be carried past it.
    auto const ok = watch<int>(new_started().try_([] { return 5; }).finalize_([&] { ++finals; }));
    auto const failed = watch<int>(
        new_started().try_([]() -> int { throw new std::runtime_error("bad"); }).finalize_([&] { ++finals; }));
    processPostedEvents();
    EXPECT_EQ(finals, 2);
    EXPECT_EQ(ok->value, 5);
    EXPECT_EQ(failed->what(), "bad");
}

// Every kind of throw fails the step; only the unexpected kinds are logged.
TEST(Chain, WhateverAStepThrowsFailsItsResult)
{
    struct Case
    {
        char const* name;
        std::function<void()> thrower;
        // Only the beginning is compared, as an assertion's text goes on behind the "@".
        std::string what;
        bool logged;
    };
    // The first three are the ways a step may fail on purpose. Calling an empty std::function
    // throws std::bad_function_call by value, so it counts as unexpected. The 42 has no text of
    // its own, so a fixed one takes its place.
    std::vector<Case> const cases = {
        { "sequence::exception", [] { throw failure("seq"); }, "seq", false },
        { "pointer", [] { throw new std::runtime_error("x"); }, "x", false },
        { "assertion", [] { ZYL_ASSERT(1 == 2); }, "assert \"1 == 2\" at tests/sequence/chain_test.cpp@", false },
        { "std::exception by value", [] { throw std::logic_error("by value"); }, "by value", true },
        { "empty step function", [] { std::function<void()>()(); }, "bad_function_call", true },
        { "not an exception", [] { throw 42; }, "exception type is not sequence::exception or point to std::exception",
            true },
    };
    for (Case const& item : cases) {
        SCOPED_TRACE(item.name);
        logRecords().take();
        bool nextCalled = false;
        auto const outcome = watch<void>(new_started().try_(item.thrower).try_([&] { nextCalled = true; }));
        processPostedEvents();
        EXPECT_FALSE(nextCalled);
        EXPECT_EQ(outcome->what().substr(0, item.what.size()), item.what);
        std::vector<std::wstring> const critical = logRecords().take(mlog::LL_CRITICAL);
        // The whole list is compared, so a second critical record fails the case as much as a
        // missing one.
        EXPECT_EQ(critical, item.logged ? std::vector<std::wstring> { kUnhandled } : std::vector<std::wstring> {});
    }
}

// A by-value exception keeps its class, so the notification road sees it.
TEST(Chain, ExceptionThrownByValueKeepsItsClass)
{
    auto const outcome = watch<void>(new_started().try_([] { throw std::invalid_argument("arg"); }));
    processPostedEvents();
    ASSERT_TRUE(outcome->error);
    // Kept as a plain std::exception, the object would be sliced and this cast would give null.
    EXPECT_NE(dynamic_cast<std::invalid_argument const*>(outcome->error->get()), nullptr);
    // The throw by value left a critical record, which is taken away so that no later test counts
    // it.
    logRecords().take();
}

TEST(Chain, PointerExceptionIsDeletedWithItsLastCopy)
{
    struct Tracked : std::runtime_error
    {
        explicit Tracked(std::shared_ptr<int> a_token)
            : std::runtime_error("tracked")
            , token(std::move(a_token))
        {
        }
        // Shows that the exception lives: the token cannot expire while a Tracked holds it.
        std::shared_ptr<int> token;
    };
    auto token = std::make_shared<int>(0);
    std::weak_ptr<int> const watched = token;
    {
        auto const outcome = watch<void>(new_started().try_([token] { throw new Tracked(token); }));
        // Gives up the test's own reference. From here on only the step's function and the
        // exception keep the token.
        token.reset();
        processPostedEvents();
        EXPECT_EQ(outcome->what(), "tracked");
        EXPECT_FALSE(watched.expired());
    }
    // The outcome held the last copy of the error, so the end of the block deletes the exception.
    // The step's function must be gone as well, since it has a copy of the token too.
    EXPECT_TRUE(watched.expired());
}

TEST(Chain, CatchThatThrowsFailsWithItsOwnException)
{
    auto const outcome
        = watch<void>(new_started().try_([] { throw failure("first"); }).catch_([](sequence::exception const&) {
              throw failure("second");
          }));
    processPostedEvents();
    EXPECT_EQ(outcome->what(), "second");
}

TEST(Chain, DeferredCatchTakesTheOutcomeOfItsResult)
{
    // The result returned by the catch decides how the chain goes on: a value of 9 ends the
    // failure, and a new error takes the place of "lost".
    auto const recovered
        = watch<int>(new_started().try_([]() -> int { throw failure("lost"); }).dcatch_([](sequence::exception const&) {
              return sequence::makeResult(9);
          }));
    auto const refailed
        = watch<int>(new_started().try_([]() -> int { throw failure("lost"); }).dcatch_([](sequence::exception const&) {
              return sequence::makeException<int>(failure("again"));
          }));
    processPostedEvents();
    EXPECT_EQ(recovered->value, 9);
    EXPECT_EQ(refailed->what(), "again");
}

TEST(Chain, DeferredStepWaitsForItsResult)
{
    // The step returns a copy of this controller as its result. Both copies share one slot, so
    // toResult() on the outer one completes the step.
    sequence::deferred_result_controller<std::string> later;
    auto const outcome = watch<std::string>(new_started().dtry_([later] { return later; }));
    processPostedEvents();
    // The step has run by now, but its result has no value yet, so the chain has to stay open.
    EXPECT_TRUE(outcome->pending());
    later.toResult("done");
    processPostedEvents();
    EXPECT_EQ(outcome->value, "done");
}

// A finally function that throws no longer leaves the chain pending.
TEST(Chain, FinalizeThatThrowsFailsTheChain)
{
    logRecords().take();
    auto const outcome
        = watch<int>(new_started().try_([] { return 1; }).finalize_([] { throw std::runtime_error("f"); }));
    processPostedEvents();
    // The error of the finally function replaces the 1 that was on its way to the end.
    EXPECT_EQ(outcome->what(), "f");
    EXPECT_EQ(logRecords().take(mlog::LL_CRITICAL).size(), 1u);
}

// Each step's slot holds the next step's through the callbacks it waits
// with, so a chain that never ran is a list as long as the chain. It goes
// with the last handle of its start, or of a posted callback that never
// ran, on a stack of a few hundred kilobytes, and no step runs.
TEST(Chain, ALongChainThatNeverRanGoesWithItsLastHandleOnASmallStack)
{
    // As many as the operations queued at the quit of a list of 100,000.
    constexpr int kSteps = 40000;
    // The loop below adds 80,000 nodes, a catch and a step in each of 40,000 rounds. That leaves
    // about 6 bytes of this stack for a node, so a release that calls itself once for each of them
    // cannot fit.
    constexpr uint kStackBytes = 512 * 1024;
    using Start = std::optional<sequence::header<void>>;
    using First = std::optional<sequence::node<void, void>>;
    struct Case
    {
        char const* name;
        // Lets go of both handles; the cases differ in which holder is the last.
        std::function<void(Start&, First&)> drop;
    };
    std::vector<Case> const cases = {
        { "its start",
            [](Start& a_start, First& a_first) {
                // The first node goes before the start, so that the start is the last handle.
                a_first.reset();
                a_start.reset();
            } },
        { "a posted callback",
            [](Start& a_start, First& a_first) {
                // The event holds a copy of the first node and is neither posted nor run. It
                // outlives both handles and goes at the closing brace, so the release begins in
                // the destructor of its callback.
                sequence::CEvent const held([first = *a_first] { first.is_complited(); });
                a_first.reset();
                a_start.reset();
            } },
    };
    for (Case const& item : cases) {
        SCOPED_TRACE(item.name);
        auto const captured = std::make_shared<int>(0);
        bool ran = false;
        auto const step = [captured, &ran] {
            ran = true;
            return sequence::makeResult();
        };
        // The chain is built and dropped inside a thread of its own, because its stack size can be
        // chosen, which has to be done before start().
        std::unique_ptr<QThread> const worker(QThread::create([&] {
            Start start(std::in_place);
            First first(start->dtry_(step));
            // The operation queue's shape: a deferred step, then a catch.
            sequence::node<void, void> tail = *first;
            for (int i = 0; i < kSteps; ++i)
                tail = tail.catch_([captured](sequence::exception const&) {}).dtry_(step);
            // An empty node replaces the last one, so that drop() is handed the only handles left
            // to the chain.
            tail = sequence::node<void, void>();
            item.drop(start, first);
        }));
        worker->setStackSize(kStackBytes);
        worker->start();
        // The thread has ended before the flag and the count are read, so neither needs a lock.
        worker->wait();
        EXPECT_FALSE(ran);
        // The two left are the pointer above and its copy inside the step function. Every node had
        // a copy of its own, so a leaked node raises the count.
        EXPECT_EQ(captured.use_count(), 2) << "every step's function is released but the test's own";
    }
}

TEST(ChainVar, DeferredAssignmentStoresTheValueOrKeepsTheOldOne)
{
    sequence::var<int> number;
    // Assigning a function to the var runs nothing here. It makes a step that calls the function
    // and stores the value when its result arrives. The step passes no value on, hence the void
    // outcome.
    auto const stored = watch<void>(new_started().dtry_(number = [] { return sequence::makeResult(11); }));
    processPostedEvents();
    EXPECT_TRUE(stored->value);
    EXPECT_EQ(static_cast<int>(number), 11);

    auto const failed
        = watch<void>(new_started().dtry_(number = [] { return sequence::makeException<int>(failure("no")); }));
    processPostedEvents();
    EXPECT_EQ(failed->what(), "no");
    // A failed result must not touch what the first chain stored.
    EXPECT_EQ(static_cast<int>(number), 11);
}

TEST(ChainVar, SaveToStoresTheIncomingValueAndStepsReadItWhenTheyRun)
{
    sequence::var<std::string> text;
    std::string readLater;
    // The last step copies the var while the chain is built, before anything is stored in it. It
    // reads "kept" all the same, so the copies of a var share one value.
    auto const outcome = watch<void>(
        new_started().try_([] { return std::string("kept"); }).try_(sequence::save_to(text)).try_([&, text] {
            readLater = text;
        }));
    processPostedEvents();
    EXPECT_TRUE(outcome->value);
    EXPECT_EQ(readLater, "kept");
}

TEST(ChainHeader, StepsHangOnTheControllersSlot)
{
    // A header made this way has no result yet, unlike the one of new_started(), so its steps wait
    // until the controller is given a value. The 1 set below then arrives as 2.
    sequence::header<int> start;
    auto const outcome = watch<int>(start.try_([](int a_value) { return a_value + 1; }));
    processPostedEvents();
    EXPECT_TRUE(outcome->pending());
    start.controller().toResult(1);
    processPostedEvents();
    EXPECT_EQ(outcome->value, 2);
}

} // namespace
