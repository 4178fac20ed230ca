/*
 * Checks how an account holds on to the status requested through setStatus when the connection
 * drops, the sign-on is refused, a password is needed or the account is switched off. Tests make a
 * request, settle the queued events, let the fake connection complete, fail or drop, and settle
 * again, since the account's reaction may arrive only with those events. What was sent, what
 * popped up and how the results ended are then compared. Retry waits run through timeSeam, so a
 * scale set at the start of a test shortens or stretches them.
 */
#include "accounterrors.h"
#include "core/kernel/fakes/one_account_test.h"
#include "support/recording_sink.h"
#include <weftline/application/time_seam.h>
#include <zyl/protocol/iaccountinternal.h>
#include <zyl/protocol/iconnection.h>

#include <gtest/gtest.h>

#include <QTimer>

namespace {

using NZylNetwork::NErrors::ProtocolErrors;

class StatusKeepingTest : public OneAccountTest
{
protected:
    // Goes through setStatus, which keeps the status, and not through `_setStatus`. It settles
    // before returning, so the request has been acted on; tests that need several requests pending
    // together call setStatus themselves.
    std::shared_ptr<ResultOutcome> keep(ContactStatus a_status)
    {
        auto const outcome = watchResult(m_account->setStatus(a_status));
        settleEvents();
        return outcome;
    }

    // A failed ASSERT leaves only this helper, not the test that called it. In the first one, &&
    // makes sure that the request is made before the network completes.
    void signOnKept()
    {
        ASSERT_TRUE(keep(ContactStatus::Online) && m_connection.completeNetwork());
        settleEvents();
        ASSERT_EQ(m_account->state(), csConnected);
    }

    // Grows by one with every sign-on attempt, so the tests use its size as an attempt counter.
    QList<int> keptStatuses() const { return sentStatuses(m_connection); }
};

TEST_F(StatusKeepingTest, ADropIsRepairedAfterTheRetryIntervalAndEachErrorIsShownOnce)
{
    EXPECT_EQ(NKernel::CAccount::kStatusRetryInterval, std::chrono::milliseconds(8000));
    // Shrinks the 8000 ms retry interval to 8 ms. The scale lasts until the end of the test, so it
    // has to be set before the drop that arms the retry.
    timeSeam::CScopedScale const fast(0.001);
    signOnKept();
    m_connection.loseConnection(ProtocolErrors::NetworkError);
    EXPECT_EQ(m_world.takePopups().size(), 1);

    // Counts from 2 because the first sign-on is already in the list. Attempts 2 and 3 are the
    // first two retries, and both are made to fail.
    for (int attempt = 2; attempt <= 3; ++attempt) {
        SCOPED_TRACE(attempt);
        ASSERT_TRUE(m_world.waitFor([this, attempt] { return keptStatuses().size() == attempt; }));
        EXPECT_EQ(m_account->state(), csConnecting);
        m_connection.failSignOn(ProtocolErrors::UnknownError);
        // UnknownError is new after the NetworkError of the drop, so the first retry shows it; the
        // second retry fails in the same way and stays silent.
        EXPECT_EQ(m_world.takePopups().size(), attempt == 2 ? 1 : 0);
    }
    ASSERT_TRUE(m_world.waitFor([this] { return keptStatuses().size() == 4; }));
    m_connection.completeNetwork();
    settleEvents();
    EXPECT_EQ(m_account->status(), ContactStatus(ContactStatus::Online));
}

// A server that goes away: the user reads once what happened and that the
// program tries again, not each retry's failure.
TEST_F(StatusKeepingTest, ALostConnectionIsToldOnceInWordsWhileTheRetriesFail)
{
    timeSeam::CScopedScale const fast(0.001);
    signOnKept();
    // Unlike the NetworkError in the test above, this loss is told in a text that already
    // announces the retries. Their failures then stay silent even when the error changes from one
    // attempt to the next.
    m_connection.loseConnection(ProtocolErrors::ConnectionLost);
    QStringList const told = m_world.takePopups();
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told.first().contains(QStringLiteral("прервалась"))) << told.first().toStdString();
    EXPECT_TRUE(told.first().contains(QStringLiteral("подключится снова"))) << told.first().toStdString();

    for (int attempt = 2; attempt <= 3; ++attempt) {
        SCOPED_TRACE(attempt);
        ASSERT_TRUE(m_world.waitFor([this, attempt] { return keptStatuses().size() == attempt; }));
        m_connection.failSignOn(attempt == 2 ? ProtocolErrors::UnknownError : ProtocolErrors::NetworkError);
        EXPECT_EQ(m_world.takePopups(), QStringList());
    }
    // `shown` is separate from what takePopups() hands out: the message was taken above and yet is
    // still on display.
    EXPECT_EQ(m_world.gui->shown, told) << "still on the screen";
    ASSERT_TRUE(m_world.waitFor([this] { return keptStatuses().size() == 4; }));
    m_connection.completeNetwork();
    settleEvents();
    EXPECT_EQ(m_account->status(), ContactStatus(ContactStatus::Online));
    EXPECT_EQ(m_world.gui->shown, QStringList()) << "gone once the account is back";

    // A successful sign-on also resets what counts as already told, so the next drop produces a
    // popup.
    m_connection.loseConnection(ProtocolErrors::NetworkError);
    EXPECT_EQ(m_world.takePopups().size(), 1) << "a new loss is told again";
}

TEST_F(StatusKeepingTest, AGivenPasswordIsStoredAndUsedAtOnce)
{
    auto const outcome = keep(ContactStatus::Online);
    m_connection.failSignOn(ProtocolErrors::InvalidPassword);
    settleEvents();
    EXPECT_EQ(m_world.gui->passwordRequests, 1);
    // While the prompt is open the request is neither done nor failed. Its result waits for the
    // user's answer, and no error popup appears beside the prompt.
    EXPECT_FALSE(outcome->done || outcome->failed);
    EXPECT_TRUE(m_world.takePopups().isEmpty());

    ASSERT_TRUE(m_world.gui->givePassword(QStringLiteral("n3w-secret")));
    settleEvents();
    EXPECT_EQ(m_account->password(), QStringLiteral("n3w-secret"));
    // The first entry is the refused sign-on, the second is started by the password itself without
    // a new setStatus call.
    EXPECT_EQ(keptStatuses().size(), 2);
    m_connection.completeNetwork();
    settleEvents();
    EXPECT_TRUE(outcome->done);
    // The password passes through the account on its way to storage and sign-on, and must not turn
    // up in any log message.
    for (CRecordingSink::Record const& record : logRecords().take())
        EXPECT_EQ(record.message.find(L"n3w-secret"), std::wstring::npos);
}

TEST_F(StatusKeepingTest, ARefusedPasswordSwitchesTheAccountOff)
{
    auto const outcome = keep(ContactStatus::Online);
    m_connection.failSignOn(ProtocolErrors::InvalidPassword);
    settleEvents();
    ASSERT_TRUE(m_world.gui->refusePassword());
    settleEvents();
    EXPECT_FALSE(m_account->isEnabled());
    // The result names the switched-off account, not the wrong password that led to the prompt.
    EXPECT_TRUE(outcome->failedWith(NErrors::NAccount::disableConnectionError));

    auto const next = watchResult(m_account->setStatus(ContactStatus::Online));
    // Checked without settling events: a disabled account refuses at once. The request is not kept
    // either, and the connection still has just the one Online.
    EXPECT_TRUE(next->failedWith(NErrors::NAccount::disableConnectionError));
    EXPECT_FALSE(m_account->isKeepExpectedStatus());
    EXPECT_EQ(keptStatuses().size(), 1);
}

// Switched off by a refused password or by its switch, an account switched
// on again signs on as it was; one switched off while offline stays so.
TEST_F(StatusKeepingTest, AnAccountSwitchedOnAgainSignsOnAsItWasBefore)
{
    enum class Off
    {
        RefusedPassword,
        Switch,
        SwitchWhileOffline
    };
    for (Off const off : { Off::RefusedPassword, Off::Switch, Off::SwitchWhileOffline }) {
        SCOPED_TRACE(int(off));
        // The enumerator's value becomes part of the uin, giving 30, 31 and 32, so each case gets
        // an account of its own.
        Ptr<NKernel::CAccount> const account = m_world.makeAccount(QStringLiteral("3%1").arg(int(off)));
        IFakeConnectionControl& connection = m_world.lastConnection();
        watchResult(account->setStatus(off == Off::SwitchWhileOffline ? ContactStatus::Offline : ContactStatus::Away));
        settleEvents();
        if (off == Off::RefusedPassword) {
            connection.failSignOn(ProtocolErrors::InvalidPassword);
            settleEvents();
            ASSERT_TRUE(m_world.gui->refusePassword());
        } else {
            connection.completeNetwork();
            settleEvents();
            account->enable(false);
        }
        settleEvents();
        // Lets a sign-off started by the switch finish, so that the count taken below already
        // includes it.
        connection.completeNetwork();
        settleEvents();
        ASSERT_FALSE(account->isEnabled());
        int const sent = sentStatuses(connection).size();

        // No status is requested here. Any new entry in the sent list comes from the account
        // remembering what it was asked for before it was switched off.
        account->enable(true);
        settleEvents();

        if (off == Off::SwitchWhileOffline) {
            EXPECT_EQ(sentStatuses(connection).size(), sent) << "nothing to sign on";
            continue;
        }
        ASSERT_EQ(sentStatuses(connection).size(), sent + 1);
        EXPECT_EQ(sentStatuses(connection).back(), int(ContactStatus::Away));
        EXPECT_TRUE(account->isKeepExpectedStatus());
    }
}

TEST_F(StatusKeepingTest, APasswordGivenLateIsStoredAndFollowsTheLatestRequest)
{
    keep(ContactStatus::Online);
    m_connection.failSignOn(ProtocolErrors::InvalidPassword);
    settleEvents();
    // Supersedes the sign-on while the password prompt is still open. With nothing connected it is
    // done at once and sends no Offline.
    auto const offline = keep(ContactStatus::Offline);
    EXPECT_TRUE(offline->done);
    // The late answer is still worth storing and ends the wait for a password, but it must not
    // revive the Online request.
    ASSERT_TRUE(m_world.gui->givePassword(QStringLiteral("late")));
    settleEvents();
    EXPECT_EQ(m_account->password(), QStringLiteral("late"));
    EXPECT_FALSE(m_account->isWaitPassword());
    EXPECT_EQ(keptStatuses(), QList<int>({ ContactStatus::Online })) << "offline was asked for since";
}

TEST_F(StatusKeepingTest, NoPromptIsNoRefusal)
{
    // A prompt that could not be shown must not count as the user's refusal: the account stays
    // enabled. Keeping ends all the same, and the sign-on error reaches both the result and a
    // popup.
    m_world.gui->prompt = CAccountGuiCore::PromptNotShown;
    auto const outcome = keep(ContactStatus::Online);
    m_connection.failSignOn(ProtocolErrors::InvalidLogin);
    settleEvents();
    EXPECT_TRUE(m_account->isEnabled());
    EXPECT_FALSE(m_account->isKeepExpectedStatus());
    EXPECT_FALSE(m_account->isWaitPassword());
    EXPECT_TRUE(outcome->failedWith(NErrors::NAccount::authorizeConnectionError));
    EXPECT_EQ(m_world.takePopups().size(), 1);
}

TEST_F(StatusKeepingTest, AfterALoginElsewhereRetriesStopUntilTheNextRequest)
{
    timeSeam::CScopedScale const fast(0.001);
    signOnKept();
    m_connection.loseConnection(ProtocolErrors::ConflictError);
    EXPECT_EQ(m_world.takePopups().size(), 1);
    // Keeping is given up here instead of a retry being made, so the sent list stays at one entry
    // until the request below starts over.
    ASSERT_TRUE(m_world.waitFor([this] { return !m_account->isKeepExpectedStatus(); }));
    EXPECT_EQ(keptStatuses().size(), 1);

    keep(ContactStatus::Online);
    EXPECT_EQ(keptStatuses().size(), 2);
    EXPECT_EQ(m_account->state(), csConnecting);
}

TEST_F(StatusKeepingTest, AnAccountExpectedOfflineDoesNotStayOnline)
{
    // With no Zyl account connected there is no status to bring about: the result is done and
    // nothing is sent.
    auto const synced = keep(-1);
    EXPECT_TRUE(synced->done) << "the Zyl account is not connected";
    EXPECT_TRUE(keptStatuses().isEmpty());

    // Another caller connects it behind the keeping's back.
    m_account->_setStatus(ContactStatus::Online);
    settleEvents();
    m_connection.completeNetwork();
    settleEvents();
    // The foreign Online is allowed to finish signing on, then the account sends Offline on its
    // own. The second completion ends that sign-off.
    EXPECT_EQ(keptStatuses(), QList<int>({ ContactStatus::Online, ContactStatus::Offline }));
    m_connection.completeNetwork();
    settleEvents();
    EXPECT_EQ(m_account->state(), csDisconnected);
}

TEST_F(StatusKeepingTest, AnOfflineResultNeverStaysPending)
{
    auto const online = keep(ContactStatus::Online);
    auto const offline = keep(ContactStatus::Offline);
    EXPECT_EQ(keptStatuses(), QList<int>({ ContactStatus::Online, ContactStatus::Offline }));
    EXPECT_TRUE(online->failed) << "superseded";
    EXPECT_FALSE(offline->done || offline->failed) << "the plug-in answered 5 and is still signing off";
    // Offline counts as done only when the connection is really down, so its result stays open up
    // to this point.
    m_connection.completeNetwork();
    settleEvents();
    EXPECT_TRUE(offline->done);

    // Ready, switched off meanwhile: the writer refuses at once and the
    // connection stays up; nothing is shown and nothing loops.
    signOnKept();
    m_account->enable(false);
    auto const refused = keep(ContactStatus::Offline);
    EXPECT_TRUE(refused->failedWith(NErrors::NAccount::disableConnectionError));
    EXPECT_TRUE(m_world.takePopups().isEmpty());
}

TEST_F(StatusKeepingTest, AStatusResultGetsTheOutcomeOfItsOwnRequest)
{
    // The three requests are made without settling in between, so the first two are superseded
    // before the network completes.
    auto const online = watchResult(m_account->setStatus(ContactStatus::Online));
    auto const away = watchResult(m_account->setStatus(ContactStatus::Away));
    auto const onlineAgain = watchResult(m_account->setStatus(ContactStatus::Online));
    settleEvents();
    m_connection.completeNetwork();
    settleEvents();
    // A superseded result fails without an error object, so there is nothing to show the user.
    // That differs from `_setStatus`, where a replaced plan fails with changeStatusCanceled.
    EXPECT_TRUE(online->failed && !online->error);
    EXPECT_TRUE(away->failed && !away->error) << "superseded, not cancelled";
    EXPECT_TRUE(onlineAgain->done);
    EXPECT_TRUE(m_world.takePopups().isEmpty());
}

// Switched off on its way to the status the user asked for (signing on,
// waiting out the retry after a drop, asking for the password), an account
// does not end up connected behind the user's back and tells nothing; ticked
// again, also at once while it still signs off or gives a sign-on up, it
// signs on with that status.
TEST_F(StatusKeepingTest, AnAccountSwitchedOffWhileSigningOnStaysOffAndComesBackWhenTicked)
{
    timeSeam::CScopedScale const fast(0.001);
    // The stage at which the account is switched off. In the last two it is also switched on again
    // before the sign-off has completed.
    enum class Way
    {
        SigningOn,
        SigningOnAfterATick,
        RetryingAfterADrop,
        AskingForThePassword,
        TickedWhileSigningOff,
        TickedWhileGivingUpASignOn
    };
    Way const ways[] = { Way::SigningOn, Way::SigningOnAfterATick, Way::RetryingAfterADrop, Way::AskingForThePassword,
        Way::TickedWhileSigningOff, Way::TickedWhileGivingUpASignOn };
    for (Way const way : ways) {
        SCOPED_TRACE(int(way));
        Ptr<NKernel::CAccount> const account = m_world.makeAccount(QStringLiteral("4%1").arg(int(way)));
        IFakeConnectionControl& connection = m_world.lastConnection();
        watchResult(account->setStatus(ContactStatus::Away));
        settleEvents();
        switch (way) {
        // Nothing more to prepare: the Away sign-on is still running.
        case Way::SigningOn:
        case Way::TickedWhileGivingUpASignOn:
            break;
        // Takes the account through a full off and on first, so that the sign-on interrupted below
        // was started by the switch and not by setStatus.
        case Way::SigningOnAfterATick:
            account->enable(false);
            settleEvents();
            connection.completeNetwork();
            account->enable(true);
            settleEvents();
            break;
        case Way::RetryingAfterADrop:
        case Way::TickedWhileSigningOff:
            connection.completeNetwork();
            settleEvents();
            // Both cases need a finished sign-on. Only this one then loses it; the other stays
            // connected, so that switching it off starts a real sign-off.
            if (way == Way::RetryingAfterADrop)
                connection.loseConnection(ProtocolErrors::NetworkError);
            break;
        case Way::AskingForThePassword:
            connection.failSignOn(ProtocolErrors::InvalidPassword);
            break;
        }
        settleEvents();
        // Drops what the preparation showed, such as the message about the lost connection. The
        // check for silence further down then covers only what follows the switch.
        m_world.takePopups();

        account->enable(false);
        settleEvents();
        bool const tickedAtOnce = way == Way::TickedWhileSigningOff || way == Way::TickedWhileGivingUpASignOn;
        if (tickedAtOnce) {
            // Comes before the network completes, so the account is wanted on again while its
            // Offline is still in progress.
            account->enable(true);
            settleEvents();
        }
        connection.completeNetwork();
        settleEvents();
        if (way == Way::AskingForThePassword) {
            // The prompt outlives the switch. An answer given now must not sign the disabled
            // account on, which the state checks below confirm.
            ASSERT_TRUE(m_world.gui->givePassword(QStringLiteral("late")));
        }
        // Past the retry interval: a retry left armed would have fired.
        bool waited = false;
        // At this scale three intervals are 3 * 8000 * 0.001 = 24 ms, well past the 8 ms after
        // which a leftover retry would fire.
        QTimer::singleShot(timeSeam::scaled(3 * NKernel::CAccount::kStatusRetryInterval), [&waited] { waited = true; });
        ASSERT_TRUE(m_world.waitFor([&waited] { return waited; }));
        EXPECT_TRUE(m_world.takePopups().isEmpty());
        if (tickedAtOnce) {
            // Compares only the last two entries, because the earlier ones depend on the
            // preparation: from Away, Offline, Away it takes Offline, Away.
            EXPECT_EQ(sentStatuses(connection).mid(sentStatuses(connection).size() - 2),
                QList<int>({ ContactStatus::Offline, ContactStatus::Away }))
                << "signed off, then on again";
            // The earlier completion ended the sign-off; the new sign-on needs one of its own.
            connection.completeNetwork();
            settleEvents();
            EXPECT_EQ(account->status(), ContactStatus(ContactStatus::Away));
            continue;
        }
        EXPECT_FALSE(account->status().isConnected()) << "switched off";
        EXPECT_EQ(account->state(), csDisconnected);
        // Taken after the wait, so the check below demands exactly one new request from switching
        // on, with the status first asked for.
        int const sent = sentStatuses(connection).size();

        account->enable(true);
        settleEvents();
        ASSERT_EQ(sentStatuses(connection).size(), sent + 1) << "ticked again, it signs on";
        EXPECT_EQ(sentStatuses(connection).back(), int(ContactStatus::Away));
        connection.completeNetwork();
        settleEvents();
        EXPECT_EQ(account->status(), ContactStatus(ContactStatus::Away));
        EXPECT_TRUE(m_world.takePopups().isEmpty());
    }
}

// Ticked again while it still gives a sign-on up, an account signs on as soon
// as that is down, not a retry interval later: meanwhile it would look off
// though the user has just switched it on. Switched off again before then,
// it stays off.
TEST_F(StatusKeepingTest, AnAccountTickedWhileGivingUpASignOnSignsOnOnceItIsDown)
{
    // The scale sets the interval to 8,000,000 ms for the ticked account and to 8 ms for the
    // unticked one. A sign-on seen in the first case cannot come from the retry timer, and a retry
    // left over in the second has time to show itself.
    for (bool const unticked : { false, true }) {
        SCOPED_TRACE(unticked);
        // Switched off, a retry left armed fires within the wait; ticked, the
        // retry interval lies far beyond it and only a sign-on at once comes.
        timeSeam::CScopedScale const scale(unticked ? 0.001 : 1000);
        Ptr<NKernel::CAccount> const account = m_world.makeAccount(QStringLiteral("5%1").arg(int(unticked)));
        IFakeConnectionControl& connection = m_world.lastConnection();
        watchResult(account->setStatus(ContactStatus::Away));
        settleEvents();
        account->enable(false);
        settleEvents();
        account->enable(true);
        settleEvents();
        if (unticked) {
            account->enable(false);
            settleEvents();
        }
        // Counted while the abandoned sign-on is still going down, so whatever is sent after the
        // completion below shows up as growth.
        int const sent = sentStatuses(connection).size();
        connection.completeNetwork();
        settleEvents();
        if (unticked) {
            bool waited = false;
            QTimer::singleShot(
                timeSeam::scaled(3 * NKernel::CAccount::kStatusRetryInterval), [&waited] { waited = true; });
            ASSERT_TRUE(m_world.waitFor([&waited] { return waited; }));
            EXPECT_EQ(sentStatuses(connection).size(), sent) << "switched off, it stays off";
            EXPECT_EQ(account->state(), csDisconnected);
            continue;
        }
        // The sign-on may need a few more rounds of events after the connection is down, so this
        // waits for it instead of checking once.
        ASSERT_TRUE(m_world.waitFor([&connection, sent] { return sentStatuses(connection).size() > sent; }))
            << "signs on at once";
        EXPECT_EQ(sentStatuses(connection).back(), int(ContactStatus::Away));
        EXPECT_EQ(account->state(), csConnecting);
        // Completes the new sign-on; the completion above only finished the one being given up.
        connection.completeNetwork();
        settleEvents();
        EXPECT_EQ(account->status(), ContactStatus(ContactStatus::Away));
        EXPECT_TRUE(m_world.takePopups().isEmpty());
    }
}

} // namespace
