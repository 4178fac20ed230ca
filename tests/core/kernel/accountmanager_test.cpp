/*
 * Tests how the account manager switches, removes and finds accounts, mainly through the order of
 * its signals. The fixture starts with two accounts, "main" and "b", and writes each signal down
 * as a line with its name, the account's id and the account that was active at that moment. The
 * tests compare those lines, so they check the manager's state during a signal as well as the
 * sequence.
 */
#include "core/kernel/fakes/kernel_world.h"
#include "factory/zylaccountfactory.h"
#include "support/assertion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The manager's signals in order, with the active account each one saw.
class AccountManagerTest : public testing::Test
{
protected:
    AccountManagerTest()
    {
        NKernel::CAccountManager* const manager = &m_world.manager();
        // Builds one handler per signal name. The active account is read inside the handler,
        // because reading it afterwards would show the final state and not what a listener sees.
        auto const record = [this, manager](char const* a_name) {
            return [this, manager, a_name](ZylAccountPtr const& a_account) {
                Ptr<IZylAccount> const active = manager->activeZylAccount();
                m_events.push_back(std::string(a_name) + " " + a_account->id().toStdString() + " active "
                    + (active ? active->id().toStdString() : std::string("none")));
            };
        };
        QObject::connect(manager, &NKernel::CAccountManager::zylAccountActivated, record("activated"));
        QObject::connect(manager, &NKernel::CAccountManager::zylAccountDeactivated, record("deactivated"));
        QObject::connect(manager, &NKernel::CAccountManager::zylAccountRemoved, record("removed"));
    }

    Ptr<IZylAccount> make(QString const& a_id) { return m_world.manager()._zylAccountFactory()->create(a_id); }

    KernelWorld m_world;
    Ptr<IZylAccount> m_a = m_world.zylAccount;
    // Made during member initialisation, before the constructor body connects the signals. It
    // relies on m_world being declared first.
    Ptr<IZylAccount> m_b = make(QStringLiteral("b"));
    std::vector<std::string> m_events;
};

TEST_F(AccountManagerTest, ASwitchDeactivatesTheOldAccountBeforeActivatingTheNew)
{
    EXPECT_TRUE(m_world.manager().setActiveZylAccount(m_a));
    // Activating the account that is already active returns false and adds no event, as the list
    // below shows.
    EXPECT_FALSE(m_world.manager().setActiveZylAccount(m_a));
    EXPECT_TRUE(m_world.manager().setActiveZylAccount(m_b));
    // On deactivation the old account still counts as active; on activation the new one already
    // does.
    EXPECT_EQ(m_events,
        (std::vector<std::string> {
            "activated main active main", "deactivated main active main", "activated b active b" }));
    EXPECT_TRUE(m_world.manager().unsetActiveZylAccount());
    EXPECT_FALSE(m_world.manager().unsetActiveZylAccount());
    EXPECT_EQ(m_events.back(), "deactivated b active b");
}

TEST_F(AccountManagerTest, RemovingTheActiveAccountDeactivatesItFirst)
{
    m_world.manager().setActiveZylAccount(m_a);
    // Drops the event of the activation above, so that only the removal is compared.
    m_events.clear();
    Ptr<IZylAccount> const before = m_world.manager().zylAccounts()->value();
    m_world.manager().removeZylAccount(m_world.zylAccount);
    // The account is deactivated while still active, and by the time its removal is told no
    // account is active, not even "b", which remains in the list.
    EXPECT_EQ(m_events, (std::vector<std::string> { "deactivated main active main", "removed main active none" }));
    EXPECT_EQ(m_world.manager().zylAccounts()->count(), 1);
    EXPECT_FALSE(m_world.manager().findZylAccountById(QStringLiteral("main")));
    EXPECT_EQ(before, m_a);
}

TEST_F(AccountManagerTest, UnknownAccountsAreRefused)
{
    // Built directly and not through the factory's create(), so it knows the manager but is not in
    // the manager's list.
    Ptr<NKernel::CZylAccount> const stranger
        = _new_ptr(new NKernel::CZylAccount(_this_ptr(&m_world.manager()), QStringLiteral("x")));
    EXPECT_FALSE(m_world.manager().setActiveZylAccount(stranger));
    // Activating an unknown account is an ordinary refusal, but removing one, or activating null,
    // breaks a precondition and trips an assertion, whose text is matched here.
    EXPECT_TRUE(failsAssertion([&] { m_world.manager().removeZylAccount(stranger); }, "it != m_accounts.end()"));
    EXPECT_TRUE(failsAssertion([&] { m_world.manager().setActiveZylAccount(nullptr); }, "a_zyl_account"));
    EXPECT_TRUE(m_events.empty());
    EXPECT_EQ(m_world.manager().zylAccounts()->count(), 2);
}

TEST_F(AccountManagerTest, TheFirstAccountOfAnIdIsFound)
{
    // A second account with the same id is accepted as a separate object, and the lookup keeps
    // giving the earlier one. Ids are case-sensitive, so "B" finds nothing.
    Ptr<IZylAccount> const second = make(QStringLiteral("b"));
    EXPECT_EQ(m_world.manager().findZylAccountById(QStringLiteral("b")), m_b);
    EXPECT_NE(second, m_b);
    EXPECT_FALSE(m_world.manager().findZylAccountById(QStringLiteral("B")));
}

} // namespace
