/*
 * Checks an account's own records without a connection: its mapping of protocol group ids to user
 * groups, its attached contacts and its cache of them. A second fixture adds a contact and follows
 * how its user groups change with its group ids. The objects come from the factories of one
 * KernelWorld, and broken preconditions are observed through the text of the failed assertion.
 */
#include "core/kernel/fakes/kernel_world.h"
#include "factory/contactfactory.h"
#include "support/assertion.h"
#include "support/recording_sink.h"
#include "zylcontactgroup.h"
#include <weftline/logger/levels.h>

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using NKernel::CGroupId;

// One initialised protocol account of the world's Zyl account, with a user
// group mapped to the protocol group 5.
class AccountNodeTest : public testing::Test
{
protected:
    AccountNodeTest()
    {
        m_account->init(nullptr);
        // Adding the id 5 to a contact can move it to m_friends only because of this mapping.
        m_account->attachGroup(m_friends, 5);
    }

    Ptr<NKernel::CContact> contact(QString const& a_uin)
    {
        return m_world.core->_accountManager()->_contactFactory()->_create(Uin(a_uin), m_account);
    }

    Ptr<NKernel::CZylContactGroup> group(QString const& a_caption)
    {
        return m_world.core->_accountManager()->_groupFactory()->_create(a_caption, m_world.zylAccount, QString());
    }

    // The order of these members matters: the account and the group are made from the world, so it
    // has to come first.
    KernelWorld m_world;
    Ptr<NKernel::CAccount> m_account = m_world.account(QStringLiteral("34"));
    Ptr<NKernel::CZylContactGroup> m_friends = group(QStringLiteral("Friends"));
};

TEST_F(AccountNodeTest, TheNullIdMapsToTheNullGroupForGood)
{
    EXPECT_EQ(m_account->group(QVariant()), m_world.zylAccount->_nullGroup());
    // Drops the mapping of 5 but not that of the null id, which has to resolve at any time.
    m_account->detachAllGroups();
    EXPECT_EQ(m_account->group(QVariant()), m_world.zylAccount->_nullGroup());
    EXPECT_FALSE(m_account->group(5));
}

// Every sign-on makes its account's node: nothing there is worth a warning.
TEST_F(AccountNodeTest, InitWarnsOfNothing)
{
    logRecords().take();
    m_world.account(QStringLiteral("35"))->init(nullptr);
    EXPECT_TRUE(logRecords().take(mlog::LL_WARN).empty());
}

TEST_F(AccountNodeTest, InitCachesTheAccountByIdOnce)
{
    EXPECT_EQ(m_account->id(), QStringLiteral("fake://34"));
    EXPECT_EQ(m_world.zylAccount->_accountById(QStringLiteral("fake://34")), m_account);
    // A second init() stops at the assertion on m_inited; the text searched for is the asserted
    // expression itself.
    EXPECT_NE(failedAssertion([&] { m_account->init(nullptr); }).find("\"!m_inited\""), std::string::npos);
    EXPECT_EQ(m_account->protocolName(), QStringLiteral("fake"));
}

TEST_F(AccountNodeTest, GroupIdsAreMappedOnceAndMustBeValid)
{
    EXPECT_EQ(m_account->groups({ CGroupId(5) }), QSet<Ptr<NKernel::CZylContactGroup>> { m_friends });
    EXPECT_TRUE(m_account->groups({}).isEmpty());
    // An id that is already mapped is refused even for the same group, so a caller has to detach
    // it first.
    EXPECT_NE(
        failedAssertion([&] { m_account->attachGroup(m_friends, 5); }).find("!m_links->groupsHash.contains(a_id)"),
        std::string::npos);
    EXPECT_NE(failedAssertion([&] { m_account->attachGroup(m_friends, QVariant()); }).find("groupIdIsValid(a_id)"),
        std::string::npos);
    // The two lookups differ for an unknown id: groups() asserts, while group() returns null, as
    // the check after detachGroup() shows.
    EXPECT_NE(failedAssertion([&] { m_account->groups({ CGroupId(6) }); }).find("\"group\""), std::string::npos);
    m_account->detachGroup(5);
    EXPECT_FALSE(m_account->group(5));
}

TEST_F(AccountNodeTest, ContactsAreFoundByTheirExactUin)
{
    Ptr<NKernel::CContact> const alice = contact(QStringLiteral("Alice"));
    m_account->attachContact(alice, alice->uin());
    EXPECT_TRUE(alice->isAttachedToAccount());
    EXPECT_EQ(m_account->contact(QStringLiteral("Alice")), alice);
    // The case of the letters counts: "alice" does not find "Alice".
    EXPECT_FALSE(m_account->contact(QStringLiteral("alice")));

    m_account->detachAllContacts();
    EXPECT_FALSE(alice->isAttachedToAccount());
    EXPECT_FALSE(m_account->contact(QStringLiteral("Alice")));
}

TEST_F(AccountNodeTest, TheCacheKeepsTheFirstContactAndForgetsTheDead)
{
    Ptr<NKernel::CContact> first = contact(QStringLiteral("12"));
    // Creating a contact for a uin that is already cached returns the existing object instead of a
    // second one.
    EXPECT_EQ(contact(QStringLiteral("12")), first);
    // Built past the factory, to offer the cache a different object under an id it already has.
    Ptr<NKernel::CContact> const other = _new_ptr(new NKernel::CContact(m_account, Uin(QStringLiteral("12"))));
    m_account->_cache().addContact(other, NKernel::CContactId(QStringLiteral("12")));
    EXPECT_EQ(m_account->_cache().contact(NKernel::CContactId(QStringLiteral("12"))), first);

    first = nullptr;
    // The contact is destroyed by a deferred delete, which no event loop carries out here, so it
    // is delivered by hand. The object in other is still alive, yet the cache stays empty, since
    // it never took it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(m_account->_allContacts().isEmpty());
}

// The user groups of a contact follow its protocol group ids.
class ProtocolContactTest : public AccountNodeTest
{
protected:
    Ptr<NKernel::CContact> m_contact = contact(QStringLiteral("12"));
    Ptr<NKernel::CZylContactGroup> m_incoming = m_world.zylAccount->_incomingGroup();
};

TEST_F(ProtocolContactTest, AStrangerWithoutIdsStaysIncoming)
{
    m_contact->addGroup(m_incoming);
    // With no protocol ids there is nothing to derive groups from, so the incoming group must
    // survive the synchronisation.
    m_contact->syncGroupIds();
    EXPECT_EQ(m_contact->allGroups(), QSet<Ptr<NKernel::CZylContactGroup>> { m_incoming });
}

TEST_F(ProtocolContactTest, AnIdOfAKnownGroupMovesTheContactThereAlone)
{
    m_contact->addGroup(m_incoming);
    m_contact->addGroupId(CGroupId(5));
    EXPECT_EQ(m_contact->allGroups(), QSet<Ptr<NKernel::CZylContactGroup>> { m_friends });
    // Sitting in the mapped group is not enough for hasProtocolGroup() to be true.
    EXPECT_FALSE(m_contact->hasProtocolGroup(m_friends));
}

TEST_F(ProtocolContactTest, LosingTheLastIdOfOrdinaryGroupsEmptiesTheGroups)
{
    m_contact->addGroupId(CGroupId(5));
    // Set up after the id was added, so that it counts the removal alone.
    QSignalSpy changes(m_world.zylAccount.get(), &NKernel::CZylAccount::contactListDataChanged);
    m_contact->removeGroupId(CGroupId(5));
    EXPECT_TRUE(m_contact->allGroups().isEmpty());
    EXPECT_EQ(changes.count(), 1);
}

TEST_F(ProtocolContactTest, ClearingIdsKeepsTheGroupsUntilTheListIsLoaded)
{
    m_contact->addGroupId(CGroupId(5));
    // Unlike removeGroupId(), which empties the groups at once, this leaves the contact where it
    // is. Its groups are settled when the list is loaded, so a contact about to be listed again
    // does not vanish in between.
    m_contact->clearGroupIds();
    EXPECT_EQ(m_contact->allGroups(), QSet<Ptr<NKernel::CZylContactGroup>> { m_friends });
    m_account->onContactListLoaded();
    EXPECT_TRUE(m_contact->allGroups().isEmpty());
}

TEST_F(ProtocolContactTest, SettingTheSameGroupsAnnouncesNothing)
{
    m_contact->addGroupId(CGroupId(5));
    QSignalSpy properties(m_contact.get(), &NKernel::CContact::updateProperties);
    m_contact->addGroupId(CGroupId(5));
    m_contact->addGroup(m_friends);
    // The contact was never in the incoming group, so this removal changes nothing either and must
    // stay silent.
    m_contact->removeGroup(m_incoming);
    EXPECT_EQ(properties.count(), 0);
}

} // namespace
