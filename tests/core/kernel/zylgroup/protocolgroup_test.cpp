/*
 * Checks the records a contact group keeps for each account: the group's ids on that account's
 * protocol, each with a set of named values. The ids of an account stay in the order they were
 * added, and the first one left stands for the group. An account counts as known to the group only
 * while it has at least one id. Reading or adding a record wrongly trips an assertion, while
 * clearing an account without records does nothing.
 */
#include "core/kernel/fakes/kernel_world.h"
#include "support/assertion.h"
#include "zylcontactgroup.h"

#include <gtest/gtest.h>

namespace {

using NKernel::CGroupId;

class ProtocolGroupTest : public testing::Test
{
protected:
    // The members below are initialised from this one, so it must stay declared first.
    KernelWorld m_world;
    Ptr<NKernel::CAccount> m_account = m_world.account(QStringLiteral("1"));
    Ptr<NKernel::CZylContactGroup> m_group = m_world.zylAccount->_accountManager()->_groupFactory()->_create(
        QStringLiteral("Friends"), m_world.zylAccount, QString());
};

TEST_F(ProtocolGroupTest, TheEarliestIdStillPresentStandsForTheGroup)
{
    // The larger id goes in first on purpose: getting 7 back shows that the order of adding
    // decides, not the numeric order.
    m_group->addProtocolInfo(m_account, 7, {});
    m_group->addProtocolInfo(m_account, 3, {});
    EXPECT_EQ(m_group->anyProtocolGroupId(m_account), QVariant(7));
    EXPECT_EQ(m_group->protocolGroupIds(m_account), (QSet<CGroupId> { CGroupId(7), CGroupId(3) }));

    m_group->removeProtocolInfo(m_account, 7);
    EXPECT_EQ(m_group->anyProtocolGroupId(m_account), QVariant(3));
    EXPECT_EQ(m_group->allAccounts(), QSet<Ptr<NKernel::CAccount>> { m_account });

    // With its last id gone the account itself is forgotten, not kept with an empty list.
    m_group->removeProtocolInfo(m_account, 3);
    EXPECT_TRUE(m_group->allAccounts().isEmpty());
    EXPECT_FALSE(m_group->hasAnyProtocolInfo(m_account));
}

TEST_F(ProtocolGroupTest, AnAccountWithoutRecordsHasNoIdAndNoInfo)
{
    EXPECT_FALSE(m_group->anyProtocolGroupId(m_account).isValid());
    EXPECT_TRUE(m_group->protocolGroupIds(m_account).isEmpty());
    EXPECT_FALSE(m_group->hasProtocolInfo(m_account, 7));
    // Callers have to check that a record exists before they read it, since an unknown account is
    // an assertion and not an empty answer.
    EXPECT_NE(failedAssertion([&] { m_group->protocolInfo(m_account, 7); }).find("m_protocolsInfo.contains(a_account)"),
        std::string::npos);
    m_group->removeAllProtocolInfo(m_account);
    EXPECT_TRUE(m_group->allAccounts().isEmpty());
}

TEST_F(ProtocolGroupTest, AnIdIsAddedOnceAndUpdatesMergeKeys)
{
    m_group->addProtocolInfo(
        m_account, 7, { { QStringLiteral("caption"), QStringLiteral("A") }, { QStringLiteral("n"), 1 } });
    EXPECT_NE(failedAssertion([&] { m_group->addProtocolInfo(m_account, 7, {}); }).find("allInfo.indexOf(a_id) < 0"),
        std::string::npos);

    // Only the key passed in changes: caption goes from A to B, while n keeps its 1.
    m_group->updateProtocolInfo(m_account, 7, { { QStringLiteral("caption"), QStringLiteral("B") } });
    QHash<QString, QVariant> const info = m_group->protocolInfo(m_account, 7);
    EXPECT_EQ(info.value(QStringLiteral("caption")), QVariant(QStringLiteral("B")));
    EXPECT_EQ(info.value(QStringLiteral("n")), QVariant(1));
}

TEST_F(ProtocolGroupTest, MovedRecordsFollowTheTargetsOwn)
{
    Ptr<NKernel::CZylContactGroup> const target = m_world.zylAccount->_accountManager()->_groupFactory()->_create(
        QStringLiteral("Work"), m_world.zylAccount, QString());
    // The target's own id 1 stays in front and the moved 2 is placed after it, so 2 shows only
    // once 1 has been removed.
    target->addProtocolInfo(m_account, 1, {});
    m_group->addProtocolInfo(m_account, 2, {});
    m_group->moveProtocolInfo(m_account, target);

    EXPECT_FALSE(m_group->hasAnyProtocolInfo(m_account));
    EXPECT_EQ(target->anyProtocolGroupId(m_account), QVariant(1));
    target->removeProtocolInfo(m_account, 1);
    EXPECT_EQ(target->anyProtocolGroupId(m_account), QVariant(2));
}

} // namespace
