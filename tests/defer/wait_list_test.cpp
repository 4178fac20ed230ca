/*
 * Exercises defer::wait_list through its three kinds of wait and checks at which moment its
 * callbacks run. Most tests follow one path: members go into a list, watchList ties the list's
 * callback and errback to a shared string, a wait starts, then members are ended one at a time and
 * the string is compared after each. The last two tests replace the string with a target defer
 * that receives the list's error value. Members have to be added before the wait starts, since
 * addDefer asserts afterwards.
 */
#include "sequence/outcome.h"
#include <weftline/defer/defer_callbacks.h>
#include <weftline/defer/wait_list.h>

#include <gtest/gtest.h>

namespace NErrors::NWaitListTest {
ZYL_DECLARE_ERROR(groupError);
ZYL_DEFINE_ERROR(groupError, "#Не удалось изменить группы");
ZYL_DECLARE_ERROR(accountError);
ZYL_DEFINE_ERROR(accountError, "#Аккаунт %1 не ответил");
} // namespace NErrors::NWaitListTest

namespace {

using defer::callback::_callback;
using notification::CError;
using namespace NErrors::NWaitListTest;

enum class Start
{
    AllDone,
    AnyDone,
    AllError,
};

void start(defer::wait_list_base& a_list, Start a_start)
{
    switch (a_start) {
    case Start::AllDone:
        return a_list.wait_all_done();
    case Start::AnyDone:
        return a_list.wait_any_done();
    case Start::AllError:
        return a_list.wait_all_error();
    }
}

Ptr<defer::defer_base> newMember()
{
    return _new_ptr(new defer::defer_base);
}

// "done", "error" or "pending": what the list's own callbacks saw.
std::shared_ptr<std::string> watchList(Ptr<defer::wait_list<void>> const& a_list)
{
    // Both lambdas hold the string by shared pointer, so it stays valid after the caller's handle
    // on the list is gone. Each callback overwrites it, so a second, contradictory decision would
    // show up as a changed word.
    auto outcome = std::make_shared<std::string>("pending");
    a_list->addCallback(_callback<void>([outcome] { *outcome = "done"; }));
    a_list->addErrback(_callback<void>([outcome] { *outcome = "error"; }));
    return outcome;
}

TEST(WaitList, EmptyListDecidesInsideTheStartCall)
{
    struct Case
    {
        Start start;
        char const* outcome;
    };
    // With no members, "all done" and "all error" hold trivially and succeed, while "any done"
    // fails because no member is left that could succeed.
    for (Case const& item :
        { Case { Start::AllDone, "done" }, Case { Start::AnyDone, "error" }, Case { Start::AllError, "done" } }) {
        SCOPED_TRACE(item.outcome);
        Ptr<defer::wait_list<void>> const list = defer::create_wait_list();
        auto const outcome = watchList(list);
        start(*list, item.start);
        EXPECT_EQ(*outcome, item.outcome);
    }
}

// Each row: the start, the members' outcomes in order ('d' done, 'e' error),
// and the list's outcome after each of them.
TEST(WaitList, MembersDecideAsTheyEnd)
{
    struct Case
    {
        char const* name;
        Start start;
        std::string outcomes;
        // Needs one entry for each character of outcomes, because the loop below indexes both with
        // the same i.
        std::vector<std::string> after;
    };
    std::vector<Case> const cases = {
        { "all done, all succeed", Start::AllDone, "dd", { "pending", "done" } },
        { "all done, first failure fails", Start::AllDone, "de", { "pending", "error" } },
        { "all done, failure with others pending", Start::AllDone, "ed", { "error", "error" } },
        { "any done, first success", Start::AnyDone, "ed", { "pending", "done" } },
        { "any done, every member fails", Start::AnyDone, "ee", { "pending", "error" } },
        { "all error, one success fails", Start::AllError, "ed", { "pending", "error" } },
        { "all error, every member fails", Start::AllError, "ee", { "pending", "done" } },
    };
    for (Case const& item : cases) {
        SCOPED_TRACE(item.name);
        Ptr<defer::wait_list<void>> const list = defer::create_wait_list();
        std::vector<Ptr<defer::defer_base>> members;
        for (size_t i = 0; i < item.outcomes.size(); ++i) {
            members.push_back(newMember());
            list->addDefer(members.back());
        }
        auto const outcome = watchList(list);
        start(*list, item.start);
        for (size_t i = 0; i < item.outcomes.size(); ++i) {
            // For "ed" under AnyDone, error() on member 0 leaves the list pending and done() on
            // member 1 completes it. Under AllDone the same "ed" fails at member 0, and the later
            // success must not change that.
            item.outcomes[i] == 'd' ? members[i]->done() : members[i]->error();
            EXPECT_EQ(*outcome, item.after[i]) << "after member " << i;
        }
    }
}

TEST(WaitList, MembersCompletedBeforeTheStartAreSettledByIt)
{
    for (bool const anyFailed : { false, true }) {
        SCOPED_TRACE(anyFailed);
        Ptr<defer::wait_list<void>> const list = defer::create_wait_list();
        list->addDefer(defer::create_success());
        list->addDefer(anyFailed ? defer::create_error() : defer::create_success());
        auto const outcome = watchList(list);
        // Adding members that have already ended decides nothing, even when one of them failed;
        // the outcome appears only once the wait starts.
        EXPECT_EQ(*outcome, "pending");
        list->wait_all_done();
        EXPECT_EQ(*outcome, anyFailed ? "error" : "done");
    }
}

TEST(WaitList, MemberAddedTwiceCountsOnce)
{
    Ptr<defer::wait_list<void>> const list = defer::create_wait_list();
    Ptr<defer::defer_base> const member = newMember();
    Ptr<defer::defer_base> const other = newMember();
    list->addDefer(member);
    list->addDefer(member);
    list->addDefer(other);
    auto const outcome = watchList(list);
    list->wait_all_done();
    member->done();
    // The doubled member must not stand in for the other one, so the list is still pending here.
    // The final check shows the opposite error is absent too: the list does not wait for a third
    // completion.
    EXPECT_EQ(*outcome, "pending");
    other->done();
    EXPECT_EQ(*outcome, "done");
}

TEST(WaitList, PendingMembersKeepTheListAlive)
{
    Ptr<defer::defer_base> const member = newMember();
    std::shared_ptr<std::string> outcome;
    {
        Ptr<defer::wait_list<void>> const list = defer::create_wait_list();
        list->addDefer(member);
        outcome = watchList(list);
        list->wait_all_done();
    }
    // The test's own pointer to the list went with the block above, so the callback can run only
    // if the waiting list was kept alive through its pending member.
    member->done();
    EXPECT_EQ(*outcome, "done");
}

TEST(WaitList, RefusesMembersAndASecondKindOfWaitOnceWaiting)
{
    Ptr<defer::wait_list<void>> const list = defer::create_wait_list();
    list->addDefer(newMember());
    list->wait_all_done();
    std::string text = assertionText([&] { list->addDefer(newMember()); });
    // A search from position 0 can match only at the start, so rfind gives 0 for a text with this
    // prefix and npos otherwise. What follows the "@" is left out of the comparison.
    EXPECT_EQ(text.rfind("assert \"!m_wait\" at weftline/defer/wait_list.h@", 0), 0u) << text;
    text = assertionText([&] { list->wait_any_done(); });
    EXPECT_EQ(text.rfind("assert \"!m_wait_all\"", 0), 0u) << text;

    // A fresh list is needed because the first is already in its all-done wait; this one starts
    // with any-done, so a different flag trips the assertion.
    Ptr<defer::wait_list<void>> const second = defer::create_wait_list();
    second->addDefer(newMember());
    second->wait_any_done();
    text = assertionText([&] { second->wait_all_error(); });
    EXPECT_EQ(text.rfind("assert \"!m_wait_done\"", 0), 0u) << text;
}

// Errbacks registered before addDefer collect the member's error before
// the list fails; the list's errback hands the collection to the target.
TEST(WaitList, CollectedErrorsReachTheTarget)
{
    using ErrorList = defer::wait_list<CError>;
    Ptr<ErrorList> const list = defer::create_wait_list(CError(groupError));
    Ptr<defer::defer_base> const target = _new_ptr(new defer::defer_base);
    // Bound without a placeholder: the errback takes nothing from the list's failure and reads the
    // error to pass on from the list itself.
    list->addErrback(_callback<void>(std::bind(&defer::callback::toErrorWithParamFunc, target, Ptr<ErrorList>(list))));

    std::vector<Ptr<defer::defer_base>> members;
    for (int i = 0; i < 2; ++i) {
        members.push_back(newMember());
        members.back()->addErrback(
            _callback<CError>(std::bind(&defer::callback::add_error, std::placeholders::_1, Ptr<ErrorList>(list))));
        list->addDefer(members.back());
    }
    // Stays empty until the target fails, which lets the test tell "no error yet" from an error
    // without sub-errors.
    std::optional<CError> failure;
    target->addErrback(_callback<CError>([&](CError const& a_error) { failure.emplace(a_error); }));
    list->wait_all_done();
    members[0]->error();
    ASSERT_TRUE(failure) << "a failure without a value adds nothing but still fails the list";
    EXPECT_EQ(*failure, groupError);
    EXPECT_TRUE(failure->subErrors().isEmpty());

    members[1]->error(CError(accountError, QStringLiteral("1")));
    // Read from the list, since the target already got its error at the first failure. The count
    // is 1 because member 0 failed without a value and only member 1 brought one.
    EXPECT_EQ(list->param().subErrors().size(), 1) << "later failures are still collected";
}

TEST(WaitList, CollectedErrorOfAFailedMemberIsInTheTargetsError)
{
    using ErrorList = defer::wait_list<CError>;
    Ptr<ErrorList> const list = defer::create_wait_list(CError(groupError));
    Ptr<defer::defer_base> const target = _new_ptr(new defer::defer_base);
    list->addErrback(_callback<void>(std::bind(&defer::callback::toErrorWithParamFunc, target, Ptr<ErrorList>(list))));
    Ptr<defer::defer_base> const member = newMember();
    member->addErrback(
        _callback<CError>(std::bind(&defer::callback::add_error, std::placeholders::_1, Ptr<ErrorList>(list))));
    list->addDefer(member);
    std::optional<CError> failure;
    target->addErrback(_callback<CError>([&](CError const& a_error) { failure.emplace(a_error); }));
    list->wait_all_done();
    // One call runs the whole chain: add_error stores the member's error in the list's parameter,
    // then the list fails and its errback hands that parameter to the target. Were the member
    // added to the list before its errback, the target could get the group error without the
    // sub-error.
    member->error(CError(accountError, QStringLiteral("42")));
    ASSERT_TRUE(failure);
    ASSERT_EQ(failure->subErrors().size(), 1);
    // As a sub-error the message loses its leading "#" and starts in lower case: "#Аккаунт %1 не
    // ответил" with "42" becomes "аккаунт 42 не ответил".
    EXPECT_EQ(failure->subErrors().front().messageAsSubError(), QStringLiteral("аккаунт 42 не ответил"));
}

} // namespace
