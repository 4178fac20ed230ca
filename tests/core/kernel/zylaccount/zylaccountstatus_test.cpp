/*
 * Follows the connection status of a zyl account in both directions. Downwards, connect,
 * setStatus, disconnect and remove reach scripted accounts, which log each call and succeed, fail
 * or hold as told. Upwards, report plays an account whose connection changed, and the resulting
 * signals are gathered in m_signals. The deferred results are read at chosen moments, so a test
 * can tell a request still waiting for an account from one that has ended.
 */
#include "core/kernel/fakes/kernel_world.h"
#include "core/kernel/fakes/scripted_members.h"
#include "core/kernel/fakes/zylaccount_signals.h"

#include <QSignalSpy>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

// "done", "error" or "pending".
std::string statusOutcome(Ptr<defer::defer_base> const& a_deferred)
{
    // A snapshot that waits for nothing: with neither flag set the request is still open.
    return a_deferred->m_success ? "done" : a_deferred->m_error ? "error" : "pending";
}

class ZylAccountStatusTest : public testing::Test
{
protected:
    // The body runs after all members are initialised, so m_signals, though declared last, exists
    // when its address is handed over.
    ZylAccountStatusTest() { recordConnectionSignals(m_zylAccount.get(), &m_signals); }

    // The enabled flag is set before attaching, so the zyl account never meets a disabled account
    // as an enabled one.
    Ptr<CStatusScriptedAccount> attached(QString const& a_uin, bool a_enabled = true)
    {
        Ptr<CStatusScriptedAccount> const account = _new_ptr(new CStatusScriptedAccount(m_world, a_uin));
        account->init(nullptr);
        account->enabled = a_enabled;
        m_zylAccount->attachAccount(account);
        return account;
    }

    // The account's connection came up or went down as it reports it.
    void report(Ptr<CStatusScriptedAccount> const& a_account, ContactStatus::EValue a_status)
    {
        // The flag changes before the handler is called, so that the zyl account finds the new
        // state if it asks the account during the call.
        a_account->connected = a_status > ContactStatus::Offline;
        if (a_account->connected)
            m_zylAccount->onAccountConnected(a_account);
        else
            m_zylAccount->onAccountDisconnected(a_account);
    }

    // Empties the record as it returns it, so each check covers only the signals since the
    // previous one.
    QStringList takeSignals()
    {
        QStringList taken;
        taken.swap(m_signals);
        return taken;
    }

    KernelWorld m_world;
    Ptr<NKernel::CZylAccount> m_zylAccount = m_world.zylAccount;
    QStringList m_signals;
};

// A profile without a chosen status signs on online, never invisible
// without the user having asked for it.
TEST_F(ZylAccountStatusTest, AFirstConnectWithoutAChosenStatusGoesOnlineOnTheEnabledAccountsWithoutAnnouncingIt)
{
    Ptr<CStatusScriptedAccount> const first = attached(QStringLiteral("1"));
    Ptr<CStatusScriptedAccount> const second = attached(QStringLiteral("2"));
    Ptr<CStatusScriptedAccount> const off = attached(QStringLiteral("3"), false);
    // Held answers keep the request open until release, which lets the test look at the state in
    // between.
    first->answers.next = EScriptedAnswer::Hold;
    second->answers.next = EScriptedAnswer::Hold;
    QSignalSpy data(m_zylAccount.get(), &NKernel::CZylAccount::contactListDataChanged);

    Ptr<defer::defer_base> const connected = m_zylAccount->connect();
    EXPECT_EQ(m_zylAccount->targetStatus(), ContactStatus(ContactStatus::Online));
    EXPECT_EQ(m_zylAccount->expectedStatus(), ContactStatus(ContactStatus::Online));
    // An account is asked with sync 7 when the target is Online; the disabled third account isn't
    // asked at all.
    EXPECT_EQ(first->calls, QStringList { QStringLiteral("sync 7") });
    EXPECT_EQ(second->calls, QStringList { QStringLiteral("sync 7") });
    EXPECT_TRUE(off->calls.isEmpty());
    // Choosing the status on connect changes the target without a contact list change being
    // announced.
    EXPECT_EQ(data.count(), 0);
    first->answers.release(true);
    // One of two answers isn't enough: the connection is done once both enabled accounts have
    // succeeded.
    EXPECT_EQ(statusOutcome(connected), "pending");
    second->answers.release(true);
    EXPECT_EQ(statusOutcome(connected), "done");
}

TEST_F(ZylAccountStatusTest, ASecondConnectHasSucceededWhenItReturns)
{
    Ptr<CStatusScriptedAccount> const account = attached(QStringLiteral("1"));
    // Before the first connect a status is only remembered, so the account gets no call.
    m_zylAccount->setStatus(ContactStatus(ContactStatus::Online));
    EXPECT_TRUE(account->calls.isEmpty()) << "no connection wanted yet";
    account->answers.next = EScriptedAnswer::Hold;
    Ptr<defer::defer_base> const first = m_zylAccount->connect();
    EXPECT_EQ(statusOutcome(first), "pending");
    // The first request is still held, yet the second reports success at once. It does repeat the
    // call, which is why two sync entries are logged.
    EXPECT_EQ(statusOutcome(m_zylAccount->connect()), "done");
    EXPECT_EQ(account->calls, (QStringList { QStringLiteral("sync 7"), QStringLiteral("sync 7") }));

    // Offline while wanted is a disconnection.
    account->answers.next = EScriptedAnswer::Succeed;
    // Once a connection is wanted, Offline goes straight to the account as sync 1, and a later
    // connect fails because the target allows none.
    m_zylAccount->setStatus(ContactStatus(ContactStatus::Offline));
    EXPECT_EQ(account->calls.last(), QStringLiteral("sync 1"));
    EXPECT_EQ(m_zylAccount->expectedStatus(), ContactStatus(ContactStatus::Offline));
    EXPECT_EQ(statusOutcome(m_zylAccount->connect()), "error") << "offline allows no connection";
}

TEST_F(ZylAccountStatusTest, OnlyTheFirstAccountUpAndTheLastDownChangeTheZylAccount)
{
    Ptr<CStatusScriptedAccount> const a = attached(QStringLiteral("1"));
    Ptr<CStatusScriptedAccount> const b = attached(QStringLiteral("2"));
    // With two accounts, the first one up gives connected and an up entry, the second only its up
    // entry. The first one down gives nothing, and the last gives disconnected and a down entry.
    report(a, ContactStatus::Online);
    EXPECT_EQ(takeSignals(), (QStringList { "connected", "up 1" }));
    report(b, ContactStatus::Online);
    EXPECT_EQ(takeSignals(), QStringList { "up 2" });
    report(a, ContactStatus::Offline);
    EXPECT_EQ(takeSignals(), QStringList {});
    report(b, ContactStatus::Offline);
    EXPECT_EQ(takeSignals(), (QStringList { "disconnected", "down 2" }));
}

TEST_F(ZylAccountStatusTest, ALateLossReportAfterTheLastAccountWentDownIsIgnored)
{
    Ptr<CStatusScriptedAccount> const a = attached(QStringLiteral("1"));
    Ptr<CStatusScriptedAccount> const b = attached(QStringLiteral("2"));
    report(a, ContactStatus::Online);
    report(b, ContactStatus::Online);
    // b still reports a connection of its own while its status is offline.
    a->connected = false;
    b->connected = false;
    // Both flags are already down when the first loss is reported. Its signals are thrown away,
    // and the second, late report must add none.
    m_zylAccount->onAccountDisconnected(a);
    takeSignals();
    m_zylAccount->onAccountDisconnected(b);
    EXPECT_EQ(takeSignals(), QStringList {});
}

TEST_F(ZylAccountStatusTest, TheExtendedStatusHasOneCopy)
{
    QSignalSpy updates(m_zylAccount.get(), &NKernel::CZylAccount::updateProperties);
    m_zylAccount->setXStatus(3, QStringLiteral("Кино"), QStringLiteral("смотрю"));
    // The same values again: updateProperties is emitted for each call, with no comparison against
    // what is stored.
    m_zylAccount->setXStatus(3, QStringLiteral("Кино"), QStringLiteral("смотрю"));
    EXPECT_EQ(updates.count(), 2) << "also when nothing changed";
    // The plain, the extended and the target getters all read back what one setter stored, so none
    // of them can lag behind the others.
    EXPECT_EQ(m_zylAccount->xStatusIcon(), 3);
    EXPECT_EQ(m_zylAccount->targetXStatusIcon(), 3);
    EXPECT_EQ(m_zylAccount->statusIcon(), 3);
    EXPECT_EQ(m_zylAccount->statusTextHeader(), QStringLiteral("Кино"));
    EXPECT_EQ(m_zylAccount->targetXStatusHeader(), QStringLiteral("Кино"));
    EXPECT_EQ(m_zylAccount->statusText(), QStringLiteral("смотрю"));
    EXPECT_EQ(m_zylAccount->xStatusText(), QStringLiteral("смотрю"));
}

TEST_F(ZylAccountStatusTest, WithoutAnEnabledAccountTheZylAccountIsRemovedAndTheActiveOneUnsetFirst)
{
    // The only account is disabled, so there is nobody to wait for and both requests are done when
    // they return.
    attached(QStringLiteral("1"), false);
    NKernel::CAccountManager& manager = m_world.manager();
    // The zyl account has to be active first, or its removal would have nothing to deactivate.
    // Listeners hear of the deactivation before the removal.
    ASSERT_TRUE(manager.setActiveZylAccount(m_zylAccount));
    QStringList order;
    QObject::connect(&manager, &NKernel::CAccountManager::zylAccountDeactivated, [&] { order << "deactivated"; });
    QObject::connect(&manager, &NKernel::CAccountManager::zylAccountRemoved, [&] { order << "removed"; });

    EXPECT_EQ(statusOutcome(m_zylAccount->disconnect()), "done");
    EXPECT_EQ(statusOutcome(m_zylAccount->remove()), "done");
    EXPECT_EQ(order, (QStringList { "deactivated", "removed" }));
    EXPECT_FALSE(manager.activeZylAccount());
}

TEST_F(ZylAccountStatusTest, ARemovalWhoseDisconnectionFailsKeepsTheZylAccount)
{
    Ptr<CStatusScriptedAccount> const account = attached(QStringLiteral("1"));
    // The removal depends on the account's answer: its refusal becomes the result, and the manager
    // announces nothing.
    account->answers.next = EScriptedAnswer::Fail;
    QSignalSpy removed(&m_world.manager(), &NKernel::CAccountManager::zylAccountRemoved);
    EXPECT_EQ(statusOutcome(m_zylAccount->remove()), "error");
    EXPECT_EQ(removed.count(), 0);
}

} // namespace
