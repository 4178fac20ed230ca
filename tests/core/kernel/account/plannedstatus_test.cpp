/*
 * Sends overlapping requests through an account's `_setStatus` and checks what becomes of the one
 * that has to wait behind a running change, here called the plan. The helper wraps a result so
 * that its outcome can be read later, settleEvents() lets the queued work run, and the fake
 * connection then completes or refuses the change. The ordered list of statuses sent to the
 * connection shows whether a plan was sent, replaced or dropped, and the outcomes show what the
 * callers were told.
 */
#include "account/writererrors.h"
#include "accounterrors.h"
#include "core/kernel/fakes/one_account_test.h"
#include <zyl/protocol/iconnection.h>
#include <zyl/protocol/iprotocol.h>

#include <gtest/gtest.h>

namespace {

using NErrors::NAccount::changeStatusCanceled;
using NZylNetwork::NErrors::ProtocolErrors;

// An account that lets the test act right when a status change has ended,
// before the plan behind it is taken up.
class CPlanWindowAccount : public NKernel::CAccount
{
public:
    using NKernel::CAccount::CAccount;

    // Call this after the request that starts the change and before the one that becomes the plan,
    // so that the action is registered first.
    void onChangeEnded(std::function<void()> const& a_action) { m_statusResult.add_callback(a_action); }
};

class PlannedStatusTest : public OneAccountTest
{
protected:
    // Does not settle events, so several calls in a row pile up on one running change.
    std::shared_ptr<ResultOutcome> request(ContactStatus a_status)
    {
        return watchResult(m_account->_setStatus(a_status));
    }
};

TEST_F(PlannedStatusTest, TheLastWishWinsOverAWaitingPlan)
{
    auto const online = request(ContactStatus::Online);
    auto const away = request(ContactStatus::Away);
    // Equals the change already running, so nothing has to follow it: the waiting Away is
    // cancelled and this request shares the running change's outcome. One Online is sent for two
    // successful results.
    auto const onlineAgain = request(ContactStatus::Online);
    settleEvents();
    EXPECT_TRUE(away->failedWith(changeStatusCanceled));
    m_connection.completeNetwork();
    settleEvents();
    EXPECT_EQ(sentStatuses(m_connection), QList<int>({ ContactStatus::Online }));
    EXPECT_EQ(m_account->status(), ContactStatus(ContactStatus::Online));
    EXPECT_TRUE(online->done);
    EXPECT_TRUE(onlineAgain->done);
}

TEST_F(PlannedStatusTest, ANewerPlanReplacesTheWaitingOneAndFollowsTheChange)
{
    auto const online = request(ContactStatus::Online);
    auto const away = request(ContactStatus::Away);
    auto const invisible = request(ContactStatus::Invisible);
    settleEvents();
    // The replaced plan fails before the network has answered; its caller does not wait for the
    // running change to end.
    EXPECT_TRUE(away->failedWith(changeStatusCanceled));
    // One completion covers both steps: once signed on, the move from Online to Invisible ends
    // without another one.
    m_connection.completeNetwork();
    settleEvents();
    EXPECT_EQ(sentStatuses(m_connection), QList<int>({ ContactStatus::Online, ContactStatus::Invisible }));
    EXPECT_TRUE(invisible->done);
    EXPECT_EQ(m_account->status(), ContactStatus(ContactStatus::Invisible));
}

TEST_F(PlannedStatusTest, OfflineDuringAChangeCancelsThePlanAndGoesAtOnce)
{
    request(ContactStatus::Online);
    auto const away = request(ContactStatus::Away);
    settleEvents();
    // The case only means something while the sign-on is still running, so stop here if it is not.
    ASSERT_EQ(m_account->state(), csConnecting);
    request(ContactStatus::Offline);
    settleEvents();
    EXPECT_TRUE(away->failedWith(changeStatusCanceled));
    // Still connecting: the connection's offline status is no reason to
    // keep the request back.
    EXPECT_EQ(sentStatuses(m_connection), QList<int>({ ContactStatus::Online, ContactStatus::Offline }));
    // Ends the sign-off. Offline was already in the sent list before this call, which shows that
    // it did not wait as a plan.
    m_connection.completeNetwork();
    settleEvents();
    EXPECT_EQ(m_account->state(), csDisconnected);
}

TEST_F(PlannedStatusTest, APlanBehindARefusedSignOnFailsWithTheAuthorisationError)
{
    auto const online = request(ContactStatus::Online);
    auto const away = request(ContactStatus::Away);
    settleEvents();
    m_connection.failSignOn(ProtocolErrors::InvalidLogin);
    settleEvents();
    EXPECT_TRUE(online->failedWith(NErrors::NAccount::authorizeConnectionError));
    // The plan inherits the error of the change it waited for and is not reported as cancelled;
    // Away is not sent at all.
    EXPECT_TRUE(away->failedWith(NErrors::NAccount::authorizeConnectionError));
    EXPECT_EQ(sentStatuses(m_connection), QList<int>({ ContactStatus::Online }));
}

TEST_F(PlannedStatusTest, ARefusedChangeTellsTheUserWhatTheServerMeant)
{
    auto const online = request(ContactStatus::Online);
    settleEvents();
    m_connection.completeNetwork();
    settleEvents();
    ASSERT_TRUE(online->done);

    // The scripted answer has to be in place before the request, because it is given at once. The
    // first refusal leaves the account on Online, so the second Away is a real change again.
    m_connection.script(QStringLiteral("setStatus"), { FakeAnswer::AtOnce, ProtocolErrors::OperationRejected });
    auto const banned = request(ContactStatus::Away);
    settleEvents();
    m_connection.script(QStringLiteral("setStatus"), { FakeAnswer::AtOnce, ProtocolErrors::NotConnected });
    auto const notConnected = request(ContactStatus::Away);
    settleEvents();
    EXPECT_TRUE(banned->failedWith(NErrors::NAccount::accountBannedError));
    EXPECT_TRUE(notConnected->failedWith(NKernel::errorFromNotification));
    EXPECT_EQ(notConnected->message(), QStringLiteral("Ошибка протокола (код 9): нет соединения"));
}

TEST_F(PlannedStatusTest, ARequestBetweenAChangeAndItsPlanJoinsOrReplacesThePlan)
{
    struct Case
    {
        char const* name;
        ContactStatus late;
        QList<int> sent;
        // Tells the two cases apart: an equal late request leaves the waiting Away alive, a
        // different one cancels it.
        bool awayCancelled;
    };
    std::vector<Case> const cases = {
        { "equal", ContactStatus::Away, { ContactStatus::Online, ContactStatus::Away }, false },
        { "other", ContactStatus::Invisible, { ContactStatus::Online, ContactStatus::Invisible }, true },
    };
    IProtocol* const protocol = m_world.kernel.plugins().protocolBySign(QStringLiteral("fake://"));
    int uin = 60;
    for (Case const& item : cases) {
        SCOPED_TRACE(item.name);
        // Built by hand because the test needs the derived class. The uin is raised before use,
        // giving 61 and 62, so the two accounts differ.
        Ptr<CPlanWindowAccount> const account = _new_ptr(
            new CPlanWindowAccount(m_world.kernel.core, m_world.kernel.zylAccount, AccountUin(QString::number(++uin)),
                Protocol(QStringLiteral("fake://")), Network(QStringLiteral("fake"))));
        account->init(protocol);
        IFakeConnectionControl& connection = m_world.lastConnection();
        watchResult(account->_setStatus(ContactStatus::Online));
        std::shared_ptr<ResultOutcome> late;
        // Makes the late request from inside the end of the Online change, when Away is planned
        // but not yet sent. `late` is captured by reference and filled during the settling below.
        account->onChangeEnded([account, &late, &item] { late = watchResult(account->_setStatus(item.late)); });
        auto const away = watchResult(account->_setStatus(ContactStatus::Away));
        settleEvents();
        connection.completeNetwork();
        settleEvents();
        // Shows that the action ran; without it the next line would dereference null.
        ASSERT_TRUE(late);
        EXPECT_TRUE(late->done);
        EXPECT_EQ(away->failedWith(changeStatusCanceled), item.awayCancelled);
        EXPECT_EQ(sentStatuses(connection), item.sent);
    }
}

} // namespace
