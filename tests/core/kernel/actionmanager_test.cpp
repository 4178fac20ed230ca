/*
 * Checks how an action's cookie completes the two handles handed out with it, a callback deferred
 * and a deferred result. Each test attaches watchers to both handles or to one, ends the action
 * through the manager by cookie, and reads the callback log at once, since those callbacks run
 * inside the manager's call. The deferred result is judged only after processPostedEvents() has
 * given the event loop a turn. An error maker shapes the errback's value alone; the result's error
 * follows from the protocol code.
 */
#include "actionmanager.h"
#include "sequence/outcome.h"
#include "support/qt_printers.h"
#include "support/recording_sink.h"
#include "support/test_application.h"

#include <weftline/defer/defer_callbacks.h>
#include <weftline/logger/levels.h>
#include <zyl/kernel/kernelerrors.h>

#include <gtest/gtest.h>

#include <typeindex>
#include <typeinfo>

namespace {

ZYL_DECLARE_ERROR(testActionError);
// The maker's text fills %1, so "x" gives "action x failed".
ZYL_DEFINE_ERROR(testActionError, "action %1 failed");

using NZylNetwork::NErrors::ProtocolErrors;

// What the callback deferred of an action did: its callbacks, and its
// errbacks with or without a value.
struct CallbackLog
{
    int done = 0;
    int errors = 0;
    // Only errors equal to testActionError land here, so errors == 1 with an empty list means an
    // errback that carried no maker's error.
    QList<notification::CError> values;
};

// Both callbacks hold the log by shared pointer, so the counters stay valid whichever of the
// deferred and the test lets go first.
std::shared_ptr<CallbackLog> watchCallback(NKernel::Action const& a_action)
{
    auto log = std::make_shared<CallbackLog>();
    a_action.callbackDefer->addCallback(defer::callback::_callback<void>([log] { ++log->done; }));
    a_action.callbackDefer->addErrback(
        defer::callback::_callback<notification::CError>([log](notification::CError const& a_error) {
            // Counted before the comparison, so that an errback without a value is seen too.
            ++log->errors;
            if (a_error == testActionError)
                log->values.append(a_error);
        }));
    return log;
}

class ActionManagerTest : public ::testing::Test
{
protected:
    void SetUp() override { logRecords().take(); }

    NKernel::CActionManager manager;
};

// Numbering from 1 keeps 0 apart from real actions. A cookie is spent by its first completion: the
// later failed() and success() on it leave the counts at 1 and 0.
TEST_F(ActionManagerTest, CookiesCountFromOneAndSuccessCompletesBothHandlesOnce)
{
    NKernel::Action const first = manager.createAction({});
    NKernel::Action const second = manager.createAction({});
    EXPECT_EQ(1u, first.cookie);
    EXPECT_EQ(2u, second.cookie);

    auto const callback = watchCallback(first);
    auto const result = watch(first.result);
    manager.success(first.cookie);
    EXPECT_EQ(1, callback->done);
    // The deferred result's callbacks run from the event loop, after the
    // callback deferred's.
    EXPECT_TRUE(result->pending());
    processPostedEvents();
    EXPECT_TRUE(result->value);

    manager.failed(first.cookie, NZylNetwork::NErrors::NotFound, QString());
    manager.success(first.cookie);
    EXPECT_EQ(1, callback->done);
    EXPECT_EQ(0, callback->errors);
    manager.success(second.cookie);
}

TEST_F(ActionManagerTest, FailureGoesThroughTheErrorMakerAndFailsTheResultByCode)
{
    QList<QPair<int, QString>> made;
    NKernel::CActionManager::ErrorMaker const maker = [&made](ProtocolErrors a_code, QString const& a_text) {
        made.append({ int(a_code), a_text });
        return notification::CError(testActionError, a_text);
    };
    NKernel::Action const action = manager.createAction(maker);
    auto const callback = watchCallback(action);
    auto const result = watch(action.result);

    manager.failed(action.cookie, NZylNetwork::NErrors::OperationRejected, "x");
    // One pair proves a single call of the maker, with the code (OperationRejected is 14) and the
    // text passed through unchanged.
    EXPECT_EQ((QList<QPair<int, QString>> { { 14, "x" } }), made);
    EXPECT_EQ(0, callback->done);
    ASSERT_EQ(1, callback->values.size());
    EXPECT_EQ("action x failed", callback->values.first().message());

    processPostedEvents();
    ASSERT_TRUE(result->error);
    EXPECT_NE(nullptr, dynamic_cast<kernel::operationRejected const*>(result->error->get()));
    // The text "x" is absent here: this message is built from the code, not by the maker.
    EXPECT_EQ("protocol error 14: operation rejected", result->what());
}

TEST_F(ActionManagerTest, EachCodeFailsWithItsKindAndAMissingMakerGivesNoValue)
{
    struct Case
    {
        int code;
        std::string what;
        // A type_index can be stored and compared by value, which a type_info cannot be copied
        // for.
        std::type_index kind;
    };
    // Codes 8 and 11 have error types of their own; 16 and 4 share operationError and differ only
    // in the message.
    Case const cases[] = {
        { 8, "protocol error 8: not found", typeid(kernel::objectNotFound) },
        { 11, "protocol error 11: no implement", typeid(kernel::commandNotImplemented) },
        { 16, "protocol error 16: unknown error", typeid(kernel::operationError) },
        { 4, "protocol error 4: invalide password", typeid(kernel::operationError) },
    };
    for (Case const& each : cases) {
        SCOPED_TRACE(each.code);
        NKernel::Action const action = manager.createAction({});
        auto const callback = watchCallback(action);
        auto const result = watch(action.result);
        manager.failed(action.cookie, ProtocolErrors(each.code), QString());
        EXPECT_EQ(1, callback->errors);
        EXPECT_TRUE(callback->values.isEmpty());
        processPostedEvents();
        ASSERT_TRUE(result->error);
        EXPECT_EQ(each.what, result->what());
        // typeid of the dereferenced error gives its dynamic type, so a class derived from the
        // expected one would fail here, where a dynamic_cast would let it pass.
        EXPECT_EQ(each.kind, std::type_index(typeid(*result->error->get())));
    }
}

// This failure has no protocol code to hand to a maker, so the errback runs without a value even
// though a maker was given.
TEST_F(ActionManagerTest, CooperationFailureSkipsTheMaker)
{
    int made = 0;
    NKernel::Action const action = manager.createAction([&made](ProtocolErrors, QString const& a_text) {
        ++made;
        return notification::CError(testActionError, a_text);
    });
    auto const callback = watchCallback(action);
    auto const result = watch(action.result);
    manager.cooperationFailed(action.cookie);
    EXPECT_EQ(0, made);
    EXPECT_EQ(1, callback->errors);
    EXPECT_TRUE(callback->values.isEmpty());
    processPostedEvents();
    ASSERT_TRUE(result->error);
    EXPECT_EQ("connection cooperation error", result->what());
    auto const* kind = dynamic_cast<kernel::connectionCooperationError const*>(result->error->get());
    ASSERT_NE(nullptr, kind);
    EXPECT_TRUE(kind->info().startsWith("connection cooperation error"));
}

TEST_F(ActionManagerTest, CookieZeroAndUnknownCookiesOnlyLog)
{
    NKernel::Action const action = manager.createAction({});
    auto const callback = watchCallback(action);
    // Drops whatever was logged so far, so that the emptiness check below concerns success(0)
    // alone.
    logRecords().take();

    manager.success(0);
    EXPECT_TRUE(logRecords().take().empty());
    manager.failed(0, NZylNetwork::NErrors::NotFound, QString());
    EXPECT_EQ(std::vector<std::wstring> { L"failed action cookie 0with error not found ()" },
        logRecords().take(mlog::LL_TRACE));
    manager.cooperationFailed(0);
    manager.success(99);
    // Two calls, one error record: it comes from cooperationFailed(0), and success(99) adds none
    // at this level.
    EXPECT_EQ(std::vector<std::wstring> { L"cooperation action failed cookie =0" }, logRecords().take(mlog::LL_ERROR));

    // The counters only grow, so a zero sum means neither kind of callback ran.
    EXPECT_EQ(0, callback->done + callback->errors);
    manager.success(action.cookie);
    EXPECT_EQ(1, callback->done);
}

TEST(ActionManagerLifetimeTest, DestroyingTheManagerCompletesNothing)
{
    // Declared outside the inner scope so that the handles outlive the manager.
    NKernel::Action action;
    std::shared_ptr<CallbackLog> callback;
    std::shared_ptr<Outcome<void>> result;
    {
        NKernel::CActionManager manager;
        action = manager.createAction({});
        callback = watchCallback(action);
        result = watch(action.result);
    }
    // A completion posted by the manager's destructor would arrive in this turn.
    processPostedEvents();
    EXPECT_EQ(0, callback->done + callback->errors);
    EXPECT_TRUE(result->pending());
    // The handles stay usable; completing the callback deferred releases it.
    action.callbackDefer->done();
    EXPECT_EQ(1, callback->done);
}

// The uin replaces %1 in message(), while what() keeps a fixed text without it.
TEST(KernelErrorsTest, UinResolveMessageNamesTheUin)
{
    NKernel::CUinResolvException const error("12345", "Не удалось найти %1");
    EXPECT_EQ("12345", error.uin());
    EXPECT_EQ("Не удалось найти 12345", error.message());
    EXPECT_EQ("error", error.caption());
    EXPECT_TRUE(error.needShow());
    EXPECT_STREQ("check exception", error.what());
}

} // namespace
