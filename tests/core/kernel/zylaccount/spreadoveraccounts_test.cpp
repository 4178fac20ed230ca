/*
 * Checks operations that the Zyl account spreads over its protocol accounts: a search, which ends
 * at the first account that finds something, and the renaming of a group, which goes to each
 * account that knows it. The fixture signs on two accounts and reports their contact lists as
 * loaded. Searches are scripted to wait for releaseNext(), so a test decides which account answers
 * first, while the recorded calls show what each connection was asked.
 */
#include "core/kernel/fakes/account_world.h"
#include "searchresults.h"
#include "support/test_application.h"
#include <zyl/protocol/iaccountinternal.h>

#include <gtest/gtest.h>

namespace {

// The calls of one operation on a connection, oldest first.
QList<FakeCall> spreadCalls(IFakeConnectionControl const& a_connection, QString const& a_operation)
{
    QList<FakeCall> found;
    for (FakeCall const& call : a_connection.calls()) {
        if (call.operation == a_operation)
            found.append(call);
    }
    return found;
}

// Two signed-on "fake://" accounts of the Zyl account with loaded lists.
class SpreadOverAccountsTest : public testing::Test
{
protected:
    SpreadOverAccountsTest()
    {
        for (Ptr<NKernel::CAccount> const& account : { m_first, m_second }) {
            account->setStatus(ContactStatus::Online);
            // Lets the sign-on get under way before the connections are told below that their
            // network part is complete.
            processPostedEvents();
        }
        for (IFakeConnectionControl* connection : { &m_firstConnection, &m_secondConnection }) {
            connection->completeNetwork();
            connection->account()->onContactListLoaded();
            // Holds back the answer to a search until the test releases it; other operations keep
            // their usual answers.
            connection->script(QStringLiteral("searchContact"), FakeAnswer { FakeAnswer::OnRelease, 0 });
        }
        processPostedEvents();
    }

    AccountWorld m_world;
    Ptr<NKernel::CZylAccount> m_zylAccount = m_world.kernel.zylAccount;
    Ptr<NKernel::CAccount> m_first = m_world.makeAccount(QStringLiteral("100"));
    // Has to be read before the second account is made, because lastConnection() would then give
    // that one's connection. The order of these members is therefore part of the setup.
    IFakeConnectionControl& m_firstConnection = m_world.lastConnection();
    Ptr<NKernel::CAccount> m_second = m_world.makeAccount(QStringLiteral("200"));
    IFakeConnectionControl& m_secondConnection = m_world.lastConnection();
};

TEST_F(SpreadOverAccountsTest, ASearchEndsAtTheFirstAccountThatFindsAndTakesNothingLater)
{
    Ptr<ISearchResults> const found = m_zylAccount->search({ { QStringLiteral("uin"), QStringLiteral("555") } });
    for (IFakeConnectionControl* connection : { &m_firstConnection, &m_secondConnection }) {
        QList<FakeCall> const sent = spreadCalls(*connection, QStringLiteral("searchContact"));
        // Asserted, as first() below needs an element.
        ASSERT_EQ(sent.size(), 1);
        EXPECT_EQ(sent.first().arguments.value(2), QVariant(true)) << "one uin";
    }

    // The find is reported while the search is still open; the released answer then ends this
    // account's part, and the whole search succeeds without the second account.
    m_firstConnection.account()->onContactFound(QStringLiteral("555"), {});
    ASSERT_TRUE(m_firstConnection.releaseNext());
    ASSERT_TRUE(m_world.waitFor([&] { return found->result()->m_success; }));
    // Comes after the search has ended, so 556 is not added and the count stays 1.
    m_secondConnection.account()->onContactFound(QStringLiteral("556"), {});
    m_secondConnection.releaseNext();
    processPostedEvents();
    EXPECT_EQ(found->count(), 1);
    // The Zyl account has let go of the finished search, while the caller's own pointer keeps the
    // results readable.
    EXPECT_FALSE(m_zylAccount->_searchResult());

    // With a nick next to the uin it is no longer a search for one uin, so the flag turns false.
    // The earlier search is still among the recorded calls, hence last().
    m_zylAccount->search({ { QStringLiteral("uin"), QStringLiteral("555") }, { QStringLiteral("nick"), "Ann" } });
    EXPECT_EQ(
        spreadCalls(m_firstConnection, QStringLiteral("searchContact")).last().arguments.value(2), QVariant(false));
}

TEST_F(SpreadOverAccountsTest, ARenameOfAGroupTwoAccountsKnowGoesToEachAndKeepsTheCaption)
{
    QHash<QString, QVariant> const friends { { QStringLiteral("caption"), QStringLiteral("Друзья") } };
    // The accounts know the group under different ids, 1 and 2, but with the same caption. That
    // makes it one group, so a rename through the first account's group reaches the second account
    // too.
    m_firstConnection.account()->onGroupAdded(1, friends, 0);
    m_secondConnection.account()->onGroupAdded(2, friends, 0);
    Ptr<NKernel::CZylContactGroup> const group = m_first->group(1);
    ASSERT_TRUE(group);

    Ptr<defer::defer_base> const renamed = group->setCaption(QStringLiteral("Работа"));
    // The answers of the two connections arrive through posted events.
    processPostedEvents();
    EXPECT_TRUE(renamed->m_success) << "done once both accounts have taken the rename";
    EXPECT_EQ(spreadCalls(m_firstConnection, QStringLiteral("renameGroup")).size(), 1);
    EXPECT_EQ(spreadCalls(m_secondConnection, QStringLiteral("renameGroup")).size(), 1);
    // The accounts' consent does not change the caption by itself: the group still shows the old
    // one.
    EXPECT_EQ(group->caption(), QStringLiteral("Друзья"));
}

} // namespace
