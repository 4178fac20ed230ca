/*
 * Checks the life of a deferred: callbacks are queued, one completion picks the success or the
 * failure list, and those callbacks run inside the completing call. A callback added later runs at
 * once if it fits the outcome and is deleted unrun if it does not. While pending, a deferred keeps
 * itself alive, and completion ends that hold, so it dies with its last Ptr or on its own. The
 * second half covers the adapters that pass an outcome on to another deferred, a bound method or
 * an error popup.
 */
#include "fakes/tracked_defer.h"
#include "notification/fakes/gui_fixture.h"
#include "sequence/outcome.h"
#include <weftline/defer/defer_base.h>
#include <weftline/defer/defer_callbacks.h>

#include <gtest/gtest.h>

#include <stdexcept>

namespace NErrors::NDeferTest {
ZYL_DECLARE_ERROR(outerError);
ZYL_DEFINE_ERROR(outerError, "#Не удалось переименовать группу");
ZYL_DECLARE_ERROR(innerError);
// The argument given to CError replaces %1, and the leading # does not appear in the message: "a"
// gives "Сервер a недоступен".
ZYL_DEFINE_ERROR(innerError, "#Сервер %1 недоступен");
} // namespace NErrors::NDeferTest

namespace {

using defer::callback::_callback;
using notification::CError;
using namespace NErrors::NDeferTest;

TEST(DeferBase, CallbacksRunInsideTheCompletionInOrderAndTheOtherOutcomeIsDropped)
{
    for (bool const success : { true, false }) {
        SCOPED_TRACE(success);
        std::vector<std::string> log;
        Ptr<defer::defer_base> const deferred = _new_ptr(new defer::defer_base);
        // addCallback stores a copy of its argument, so the temporary writes its own deletion to
        // the log before the deferred has completed.
        deferred->addCallback(CRecordingCallback(log, "done1"));
        deferred->addErrback(CRecordingCallback(log, "error1"));
        deferred->addCallback(CRecordingCallback(log, "done2"));
        log.clear(); // the temporaries' destructors
        success ? deferred->done() : deferred->error();
        // Each callback is deleted right after its call, before the next one runs. The callbacks
        // of the other outcome are deleted uncalled once the list has ended.
        std::vector<std::string> const expected = success
            ? std::vector<std::string> { "done1", "~done1", "done2", "~done2", "~error1" }
            : std::vector<std::string> { "error1", "~error1", "~done1", "~done2" };
        EXPECT_EQ(log, expected);

        log.clear();
        // The Internal variants take over the pointer they are given: the log shows one deletion
        // for each, whether the callback ran or not.
        deferred->addCallbackInternal(new CRecordingCallback(log, "late done"));
        deferred->addErrbackInternal(new CRecordingCallback(log, "late error"));
        EXPECT_EQ(log,
            success ? (std::vector<std::string> { "late done", "~late done", "~late error" })
                    : (std::vector<std::string> { "~late done", "late error", "~late error" }));
    }
}

TEST(DeferBase, ValueReachesCallbacksThatTakeIt)
{
    std::vector<QString> texts;
    int plain = 0;
    Ptr<defer::defer_base> const deferred = _new_ptr(new defer::defer_base);
    deferred->addCallback(_callback<QString>([&](QString const& a_text) { texts.push_back(a_text); }));
    // A callback without a parameter can sit on a deferred that completes with a value, and the
    // value is simply not passed.
    deferred->addCallback(_callback<void>([&] { ++plain; }));
    deferred->done(QStringLiteral("text"));
    // The value is kept after completion, so a late callback receives it too.
    deferred->addCallback(_callback<QString>([&](QString const& a_text) { texts.push_back(a_text); }));
    EXPECT_EQ(texts, (std::vector<QString> { QStringLiteral("text"), QStringLiteral("text") }));
    EXPECT_EQ(plain, 1);
}

TEST(DeferBase, FailureWithoutValueGivesNoError)
{
    bool received = false;
    Ptr<defer::defer_base> const deferred = defer::create_error();
    deferred->addErrback(
        _callback<CError>([&](CError const& a_error) { received = a_error == notification::NoError; }));
    EXPECT_TRUE(received);
}

TEST(DeferBase, CallbackAddedWhileTheListRunsRunsAtOnce)
{
    std::vector<std::string> order;
    Ptr<defer::defer_base> const deferred = _new_ptr(new defer::defer_base);
    deferred->addCallback(_callback<void>([&] {
        order.push_back("first");
        // The outcome is already set while the list runs, so the nested callback runs inside this
        // call and comes before "second", which was queued earlier.
        deferred->addCallback(_callback<void>([&] { order.push_back("nested"); }));
        // The success is already fixed here, so this errback is dropped.
        deferred->addErrback(_callback<void>([&] { order.push_back("never"); }));
    }));
    deferred->addCallback(_callback<void>([&] { order.push_back("second"); }));
    deferred->done();
    EXPECT_EQ(order, (std::vector<std::string> { "first", "nested", "second" }));
}

TEST(DeferBase, SurvivesTheLossOfItsLastHolderUntilItEnds)
{
    bool destroyed = false;
    bool secondRan = false;
    Ptr<defer::defer_base> holder = _new_ptr(new CTrackedDefer(destroyed));
    // The calls go through the raw pointer because the first callback clears the holder in the
    // middle of the run.
    defer::defer_base* const raw = holder.get();
    raw->addCallback(_callback<void>([&] { holder = nullptr; }));
    raw->addCallback(_callback<void>([&] {
        secondRan = true;
        // The last Ptr is gone by now, yet the object must outlive the loop that is still walking
        // its callbacks.
        EXPECT_FALSE(destroyed);
    }));
    raw->done();
    EXPECT_TRUE(secondRan);
    EXPECT_TRUE(destroyed);
}

TEST(DeferBase, PendingLivesOnItsOwnAndCompletedUnheldEndsItself)
{
    bool destroyed = false;
    {
        Ptr<defer::defer_base> const held = _new_ptr(new CTrackedDefer(destroyed));
        // Permanent means that the deferred holds itself. Completion ends this, and leaving the
        // scope then destroys it.
        EXPECT_TRUE(held->isPermanent());
        held->done();
        EXPECT_FALSE(held->isPermanent());
    }
    EXPECT_TRUE(destroyed);

    // In the second case no Ptr ever holds the object, so the completing call itself must delete
    // it.
    destroyed = false;
    (new CTrackedDefer(destroyed))->error();
    EXPECT_TRUE(destroyed);
}

TEST(DeferBase, FactoriesGiveCompletedDeferreds)
{
    int done = 0;
    int failed = 0;
    // The factories return deferreds that have already completed, so the callback runs within the
    // add call, while the temporary Ptr still exists.
    defer::create_success()->addCallback(_callback<void>([&] { ++done; }));
    defer::create_error()->addErrback(_callback<void>([&] { ++failed; }));
    std::optional<CError> received;
    defer::create_error(CError(innerError, QStringLiteral("a")))
        ->addErrback(_callback<CError>([&](CError const& a_error) { received.emplace(a_error); }));
    EXPECT_EQ(done, 1);
    EXPECT_EQ(failed, 1);
    ASSERT_TRUE(received);
    EXPECT_EQ(received->message(), QStringLiteral("Сервер a недоступен"));
}

TEST(DeferBase, SecondCompletionAssertsAndTheFirstOutcomeStands)
{
    Ptr<defer::defer_base> const deferred = _new_ptr(new defer::defer_base);
    deferred->done();
    // Each way to complete is tried, with and without a value, because all four have to refuse a
    // deferred that is already done.
    for (auto const& complete :
        std::vector<std::function<void()>> { [&] { deferred->done(); }, [&] { deferred->error(); },
            [&] { deferred->done(QStringLiteral("v")); }, [&] { deferred->error(CError()); } }) {
        std::string const text = assertionText(complete);
        EXPECT_EQ(text.rfind("assert \"!( m_error || m_success)\" at weftline/defer/defer_base.h@", 0), 0u) << text;
    }
    // The checks read the flags after four refused attempts, two of them errors: success must
    // still stand alone.
    EXPECT_TRUE(deferred->m_success);
    EXPECT_FALSE(deferred->m_error);
}

// A throwing callback stops the list, but the deferred still ends.
TEST(DeferBase, ThrowingCallbackLeavesTheCompletionAndTheDeferredEnds)
{
    bool destroyed = false;
    bool laterRan = false;
    // No Ptr is needed, since a pending deferred keeps itself alive. After the throw below the
    // pointer is dangling and must not be used.
    auto* deferred = new CTrackedDefer(destroyed);
    deferred->addCallback(_callback<void>([] { throw std::runtime_error("callback"); }));
    deferred->addCallback(_callback<void>([&] { laterRan = true; }));
    // The exception passes through done() to the caller, the second callback is skipped, and the
    // cleanup still deletes the object.
    EXPECT_THROW(deferred->done(), std::runtime_error);
    EXPECT_FALSE(laterRan);
    EXPECT_TRUE(destroyed);
}

TEST(DeferCallbacks, ToErrorCarriesTheSourceFailureAsACause)
{
    struct Case
    {
        char const* name;
        std::function<void(defer::defer_base&)> fail;
        int subErrors;
    };
    std::vector<Case> const cases = {
        { "with a value", [](defer::defer_base& a_source) { a_source.error(CError(innerError, QStringLiteral("x"))); },
            1 },
        { "without a value", [](defer::defer_base& a_source) { a_source.error(); }, 0 },
    };
    for (Case const& item : cases) {
        SCOPED_TRACE(item.name);
        Ptr<defer::defer_base> const source = _new_ptr(new defer::defer_base);
        Ptr<defer::defer_base> const target = _new_ptr(new defer::defer_base);
        // The bind fixes outerError as the first argument and leaves the second open for the
        // source's error. The result is an outerError that carries the source's error as its
        // cause.
        source->addErrback(defer::callback::toError(
            target, std::bind(&defer::callback::buildErrorFromError, CError(outerError), std::placeholders::_1)));
        std::optional<CError> result;
        target->addErrback(_callback<CError>([&](CError const& a_error) { result.emplace(a_error); }));
        item.fail(*source);
        ASSERT_TRUE(result);
        EXPECT_EQ(*result, outerError);
        // A failure without a value arrives as NoError, which is not added as a cause, so the list
        // stays empty in the second case.
        ASSERT_EQ(result->subErrors().size(), item.subErrors);
        if (item.subErrors) {
            // As a sub-error the message begins with a small letter, "сервер x" instead of "Сервер
            // x", so that it can follow other text.
            EXPECT_EQ(result->subErrors().front().messageAsSubError(), QStringLiteral("сервер x недоступен"));
        }
    }
}

TEST(DeferCallbacks, AdaptersCompleteTheirTargets)
{
    Ptr<defer::defer_base> const source = _new_ptr(new defer::defer_base);
    Ptr<defer::defer_base> const done = _new_ptr(new defer::defer_base);
    Ptr<defer::defer_base> const failed = _new_ptr(new defer::defer_base);
    source->addCallback(defer::callback::_toDone_void(done));
    // A null target is accepted and nothing happens.
    source->addCallback(defer::doneIfWait(Ptr<defer::defer_base>()));
    // The first adapter has completed this target already. doneIfWait leaves it alone, where a
    // plain done() would fail the assertion about a second completion. Placed before _toDone_void,
    // it would complete the target first and make that adapter assert.
    source->addCallback(defer::doneIfWait(done));
    source->addErrback(defer::callback::_toError_void(failed));
    source->done();
    EXPECT_TRUE(done->m_success);
    // The source succeeded, so its errback was dropped and this target is still pending for the
    // next step.
    EXPECT_FALSE(failed->m_success || failed->m_error);
    defer::create_error()->addErrback(defer::callback::_toError_void(failed));
    EXPECT_TRUE(failed->m_error);
}

// Derives from CRefCounter so that a Ptr can hold it. The three methods cover the signatures to
// bind: no argument, the deferred's value with a result that is ignored, and an argument fixed in
// advance.
class CTarget : public NReference::CRefCounter
{
public:
    void onDone() { calls.push_back("done"); }
    bool onText(QString const& a_text)
    {
        calls.push_back(a_text.toStdString());
        return true;
    }
    void onNumber(int a_number) { calls.push_back(std::to_string(a_number)); }

    std::vector<std::string> calls;
};

TEST(DeferCallbacks, MethodBindsMembersOfHeldAndRawObjects)
{
    Ptr<CTarget> const target = _new_ptr(new CTarget);
    Ptr<defer::defer_base> const deferred = _new_ptr(new defer::defer_base);
    deferred->addCallback(defer::callback::method(&CTarget::onDone, target));
    deferred->addCallback(defer::callback::method(&CTarget::onText, target));
    // The bound 7 takes the place of the deferred's value. The object is passed as a raw pointer
    // here, and the target variable keeps it alive.
    deferred->addCallback(defer::callback::method(&CTarget::onNumber, target.get(), 7));
    deferred->done(QStringLiteral("value"));
    EXPECT_EQ(target->calls, (std::vector<std::string> { "done", "value", "7" }));
}

TEST(DeferCallbacks, MethodHoldsItsObjectWhileTheCallbackExists)
{
    bool destroyed = false;
    Ptr<defer::defer_base> holder = _new_ptr(new CTrackedDefer(destroyed));
    Ptr<defer::defer_base> const deferred = _new_ptr(new defer::defer_base);
    // The callback stores the Ptr it is given. Running it completes the held deferred, which ends
    // its hold on itself, and deleting the callback then releases the last Ptr.
    deferred->addCallback(defer::callback::method(&defer::defer_base::done_, holder));
    holder = nullptr;
    EXPECT_FALSE(destroyed);
    deferred->done();
    EXPECT_TRUE(destroyed);
}

using PostError = GuiFixture;

TEST_F(PostError, ShowsEveryErrorButNoError)
{
    defer::create_error()->addErrback(_callback<CError>(&defer::callback::_post_error));
    // NoError must not open a popup, so a failure without a value stays silent.
    EXPECT_TRUE(popups().empty());
    defer::create_error(CError(innerError, QStringLiteral("x")))
        ->addErrback(_callback<CError>(&defer::callback::_post_error));
    auto const shown = popups();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown.front().title, QStringLiteral("Ошибка"));
    EXPECT_EQ(shown.front().text, QStringLiteral("Сервер x недоступен"));
}

} // namespace
