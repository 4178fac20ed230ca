/*
 * Checks a contact group before and after it is attached to its zyl account, and how its kind
 * depends on the place it has there. The group under test is only created by the fixture, so a
 * test that needs it in the account attaches it itself.
 */
#include "core/kernel/fakes/kernel_world.h"
#include "zylcontactgroup.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

class ZylContactGroupTest : public testing::Test
{
protected:
    KernelWorld m_world;
    Ptr<NKernel::CZylAccount> m_zylAccount = m_world.zylAccount;
    // Uses both members above it, so the order of declaration matters.
    Ptr<NKernel::CZylContactGroup> m_group
        = m_world.core->_accountManager()->_groupFactory()->_create(QStringLiteral("Friends"), m_zylAccount, QString());
};

TEST_F(ZylContactGroupTest, TheCaptionIsTheIdAndTheGroupStartsUnattachedAndEmpty)
{
    EXPECT_EQ(m_group->caption(), QStringLiteral("Friends"));
    EXPECT_EQ(m_group->id(), QStringLiteral("Friends"));
    EXPECT_FALSE(m_group->isInContactList());
    EXPECT_FALSE(m_group->isInZylAccount());
    EXPECT_EQ(m_group->zylContactsCount(), 0);
    EXPECT_EQ(m_group->onlineZylContactsCount(), 0);
    // The group knows its zyl account from creation, even while it isn't attached to it.
    EXPECT_EQ(m_group->zylAccount(), m_zylAccount);
}

TEST_F(ZylContactGroupTest, KindsFollowThePlaceInTheZylAccount)
{
    EXPECT_FALSE(m_zylAccount->_incomingGroup()->isUserGroup());
    EXPECT_FALSE(m_zylAccount->_nullGroup()->isUserGroup());
    // Unlike the other two special groups, the invisible one counts as a user group.
    EXPECT_TRUE(m_zylAccount->_invisibleGroup()->isUserGroup());
    EXPECT_TRUE(m_group->isUserGroup());

    EXPECT_TRUE(m_zylAccount->_incomingGroup()->isIncoming());
    // Only the special groups are in the set at this point; exactly one is incoming and none is
    // the default.
    for (Ptr<NKernel::CZylContactGroup> const& group : m_zylAccount->allZylGroupsWithInternal()) {
        EXPECT_EQ(group->isIncoming(), group == m_zylAccount->_incomingGroup());
        EXPECT_FALSE(group->isTemporary());
        EXPECT_FALSE(group->isIgnored());
        EXPECT_FALSE(group->isDefault());
    }
    m_world.core->_accountManager()->_groupFactory()->_attache(m_group);
    // Attaching the first ordinary group makes it the default.
    EXPECT_TRUE(m_group->isDefault());
    EXPECT_TRUE(m_group->isInZylAccount());
}

TEST_F(ZylContactGroupTest, EveryPropertyChangeIsAContactListChange)
{
    QSignalSpy changes(m_zylAccount.get(), &NKernel::CZylAccount::contactListDataChanged);
    // Emitted by hand to test the link alone: the account passes on each change without merging
    // them, so two give two.
    emit m_group->updateProperties();
    emit m_group->updateProperties();
    EXPECT_EQ(changes.count(), 2);
}

} // namespace
