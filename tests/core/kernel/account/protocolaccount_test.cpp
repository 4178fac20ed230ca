/*
 * Checks how an account and its contacts sit inside the Zyl account: ids, groups, merged contacts,
 * removal and captions. Contacts, groups and merged contacts are built through the manager's
 * factories, where creating an object and attaching it are separate steps. Most operations here
 * are expected to finish before they return, so their results are read at once. Removing a
 * connected account is the exception and needs the event loop and the network.
 */
#include "core/kernel/fakes/account_world.h"
#include "factory/accountfactory.h"
#include "factory/contactfactory.h"
#include "factory/zylcontacfactory.h"
#include "zylcontact.h"
#include <weftline/sequence/logic_error.h>
#include <weftline/sequence/notify.h>
#include <zyl/kernel/imessage.h>
#include <zyl/protocol/iconnection.h>

#include <QUuid>

#include <gtest/gtest.h>

namespace {

// Accounts and their contacts in the Zyl account, over the fake plug-in.
class ProtocolAccountTest : public testing::Test
{
protected:
    ProtocolAccountTest()
        : m_account(m_world.makeAccount(QStringLiteral("12")))
    {
    }

    // The contact belongs to the fixture's account but to no merged contact yet; mergedOf does
    // that part.
    Ptr<NKernel::CContact> contactOf(QString const& a_uin) const
    {
        return m_world.kernel.manager()._contactFactory()->_create(Uin(a_uin), m_account);
    }

    Ptr<NKernel::CZylContactGroup> groupOf(QString const& a_caption) const
    {
        return m_world.kernel.manager()._groupFactory()->_create(a_caption, m_world.kernel.zylAccount, QString());
    }

    // A merged contact of the Zyl account holding the contacts, each in a
    // group so that it stays there.
    Ptr<NKernel::CZylContact> mergedOf(QList<Ptr<NKernel::CContact>> const& a_contacts) const
    {
        NKernel::CAccountManager& manager = m_world.kernel.manager();
        for (Ptr<NKernel::CContact> const& contact : a_contacts)
            contact->setGroups({ groupOf(QStringLiteral("Друзья")) });
        // The merged contact is itself attached to the Zyl account before the contacts are put
        // into it, so they join one that already has its place.
        Ptr<NKernel::CZylContact> const merged
            = manager._zylContactFactory()->_create(m_world.kernel.zylAccount, QUuid());
        manager._zylContactFactory()->_attache(merged);
        for (Ptr<NKernel::CContact> const& contact : a_contacts)
            manager._contactFactory()->_attache(contact, merged);
        return merged;
    }

    // Comes before the account, which is made from it, and so outlives the account pointer when
    // the fixture is torn down.
    AccountWorld m_world;
    Ptr<NKernel::CAccount> m_account;
};

TEST_F(ProtocolAccountTest, AContactIdJoinsItsPartsAsTheyAre)
{
    EXPECT_EQ(contactOf(QStringLiteral("a#b"))->id(), QStringLiteral("fake://a#b#12"));
    EXPECT_EQ(m_account->id(), QStringLiteral("fake://12"));
}

// One group other than the incoming one is enough. Being in the incoming group as well does not
// take the contact off the list, and having no group at all counts as not being on it.
TEST_F(ProtocolAccountTest, AnyGroupButTheIncomingOneIsOnTheServerList)
{
    Ptr<NKernel::CZylContactGroup> const incoming = m_world.kernel.zylAccount->_incomingGroup();
    Ptr<NKernel::CZylContactGroup> const other = groupOf(QStringLiteral("Работа"));
    struct Case
    {
        char const* name;
        QSet<Ptr<NKernel::CZylContactGroup>> groups;
        bool expected;
    };
    std::vector<Case> const cases = {
        { "no group", {}, false },
        { "incoming", { incoming }, false },
        { "other", { other }, true },
        { "incoming and other", { incoming, other }, true },
    };
    Ptr<NKernel::CContact> const contact = contactOf(QStringLiteral("7"));
    for (Case const& item : cases) {
        SCOPED_TRACE(item.name);
        // Replaces the whole set, so the one contact can serve every case without groups left over
        // from the case before.
        contact->setGroups(item.groups);
        EXPECT_EQ(contact->isInProtocolContactList(), item.expected);
    }
}

// Detaching moves a contact into a merged contact of its own, which makes sense only if another
// stays behind. The only contact is refused and keeps its place. Of two, the first gets a new
// merged contact, already in the Zyl account, and the second keeps the old one.
TEST_F(ProtocolAccountTest, DetachingTheOnlyContactFailsAndOneOfTwoMakesTwoMergedContacts)
{
    Ptr<NKernel::CContact> const alone = contactOf(QStringLiteral("1"));
    Ptr<NKernel::CZylContact> const single = mergedOf({ alone });
    auto const refused = watchResult(alone->detach());
    // The refusal is a failure without an error object, so there is no text in it to show.
    EXPECT_TRUE(refused->failed && !refused->error);
    EXPECT_EQ(alone->_zylContact(), single);
    EXPECT_EQ(single->allContacts().size(), 1);

    Ptr<NKernel::CContact> const first = contactOf(QStringLiteral("2"));
    Ptr<NKernel::CContact> const second = contactOf(QStringLiteral("3"));
    Ptr<NKernel::CZylContact> const pair = mergedOf({ first, second });
    EXPECT_TRUE(watchResult(first->detach())->done);
    EXPECT_EQ(pair->allContacts(), QSet<Ptr<NKernel::CContact>>({ second }));
    ASSERT_TRUE(first->_zylContact());
    EXPECT_NE(first->_zylContact(), pair);
    EXPECT_TRUE(first->_zylContact()->isInZylAccount());
}

TEST_F(ProtocolAccountTest, AMessageToAnOfflineAccountFailsAtOnceAndAsksForTheZylStatus)
{
    Ptr<NKernel::CContact> const contact = contactOf(QStringLiteral("7"));
    // Checked beforehand so that the same check at the end shows a change made by sending. The
    // message fails, but the attempt leaves the account wanting its expected status.
    EXPECT_FALSE(m_account->isKeepExpectedStatus());
    // The message is never looked at on this road.
    auto const outcome = watchResult(contact->sendMessage(Ptr<IMessage>()));
    EXPECT_TRUE(outcome->failed && !outcome->error);
    EXPECT_TRUE(m_account->isKeepExpectedStatus());
}

// The account has never signed on, so there is nothing to take offline and removal finishes within
// the call. Its contacts lose their groups too, but the account stays enabled: removal is not the
// same as switching off.
TEST_F(ProtocolAccountTest, RemovingAnAccountThatIsNotReadyDetachesItAtOnce)
{
    Ptr<NKernel::CContact> const contact = contactOf(QStringLiteral("7"));
    contact->setGroups({ groupOf(QStringLiteral("Друзья")) });
    ASSERT_TRUE(m_account->isInZylAccount());
    EXPECT_TRUE(watchResult(m_account->remove())->done);
    EXPECT_FALSE(m_account->isInZylAccount());
    EXPECT_TRUE(contact->allGroups().isEmpty());
    EXPECT_TRUE(m_account->isEnabled());
}

TEST_F(ProtocolAccountTest, RemovingAnAccountWithoutAProtocolSucceeds)
{
    Ptr<NKernel::CAccount> const account = m_world.kernel.account(QStringLiteral("55"));
    // With a null protocol there is no plug-in behind the account, so removal must not depend on
    // one. The account is then attached by hand, to give removal something to undo.
    account->init(nullptr);
    m_world.kernel.manager()._accountFactory()->_attach(account, m_world.kernel.zylAccount);
    ASSERT_TRUE(account->isInZylAccount());
    EXPECT_TRUE(watchResult(account->remove())->done);
    EXPECT_FALSE(account->isInZylAccount());
}

// Removal has two stages here. The call only starts the way offline, and the account stays in the
// Zyl account with its result open until the connection confirms.
TEST_F(ProtocolAccountTest, RemovingAReadyAccountTakesItOfflineFirst)
{
    IFakeConnectionControl& connection = m_world.lastConnection();
    m_account->setStatus(ContactStatus::Online);
    settleEvents();
    connection.completeNetwork();
    settleEvents();
    auto const removed = watchResult(m_account->remove());
    settleEvents();
    EXPECT_FALSE(removed->done);
    EXPECT_TRUE(m_account->isInZylAccount());
    // The first completion finished the sign-on; this one finishes going offline, and only then is
    // the account detached.
    connection.completeNetwork();
    settleEvents();
    EXPECT_TRUE(removed->done);
    EXPECT_FALSE(m_account->isInZylAccount());
}

TEST_F(ProtocolAccountTest, AnEmptyCaptionIsRefused)
{
    QString message;
    // The refusal is thrown as a pointer, not returned as a failed result, so the catcher has to
    // delete it. Had nothing been thrown, the message would stay empty and the comparison would
    // fail.
    try {
        m_account->setCaption(QString());
    } catch (notify<undefineError>* error) {
        message = error->message();
        delete error;
    }
    EXPECT_EQ(message, QStringLiteral("Имя учетной записи не может быть пустым."));
    // A refused caption does not get in the way of the next one, which is accepted and takes
    // effect at once.
    EXPECT_TRUE(watchResult(m_account->setCaption(QStringLiteral("Рабочий")))->done);
    EXPECT_EQ(m_account->caption(), QStringLiteral("Рабочий"));
}

} // namespace
