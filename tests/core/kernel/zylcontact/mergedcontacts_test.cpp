/*
 * Checks that contacts, the merged contacts above them, their groups and the zyl account's list
 * stay in step. A change made on a single contact travels up: the merged contact's groups are
 * recomputed, the group counts follow, and a merged contact without contacts leaves the list. The
 * aggregator tests then look at where a merged contact takes its caption and status from as
 * children join and leave. The last test lets the zyl account itself go while a contact and its
 * account live on.
 */
#include "core/kernel/fakes/contact_list.h"
#include <zyl/protocol/protocolproperties.h>

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using GroupSet = QSet<Ptr<NKernel::CZylContactGroup>>;

class MergedContactsTest : public testing::Test
{
protected:
    // Declared first because the other members are drawn from it. Those members are owning
    // handles, which the last test has to clear one by one before the zyl account can go.
    ContactListWorld m_list;
    Ptr<NKernel::CZylAccount> m_zylAccount = m_list.world.zylAccount;
    Ptr<NKernel::CZylContactGroup> m_incoming = m_zylAccount->_incomingGroup();
    Ptr<NKernel::CZylContactGroup> m_work = m_list.group(QStringLiteral("Work"));
    Ptr<NKernel::CZylContactGroup> m_home = m_list.group(QStringLiteral("Home"));
};

TEST_F(MergedContactsTest, AnUnreadContactLeavingItsLastGroupGetsANewMergedContactInTheIncomingGroup)
{
    Ptr<NKernel::CContact> const contact = m_list.contact(QStringLiteral("5"), { m_work });
    Ptr<NKernel::CZylContact> const old = m_list.merged({ contact });
    // Has to precede setGroups, which decides during the call whether the contact goes to the
    // incoming group.
    contact->setHasNotReadedMessages(true);
    contact->setGroups({});
    Ptr<NKernel::CZylContact> const now = contact->_zylContact();
    // Stops the test here if there is none, since the pointer is followed below.
    ASSERT_TRUE(now);
    // The old object is still held, so its address can't have been reused and the comparison is
    // meaningful.
    EXPECT_NE(now, old);
    EXPECT_EQ(now->allGroups(), GroupSet { m_incoming });
    EXPECT_TRUE(m_zylAccount->allZylContacts().contains(now));
    EXPECT_FALSE(m_zylAccount->allZylContacts().contains(old));
}

TEST_F(MergedContactsTest, AContactThatWasOnlyIncomingIsNotPutBack)
{
    // Differs from the test above only in the starting group. Unread messages don't bring a
    // contact back when the incoming group was all it had.
    Ptr<NKernel::CContact> const contact = m_list.contact(QStringLiteral("5"), { m_incoming });
    Ptr<NKernel::CZylContact> const old = m_list.merged({ contact });
    contact->setHasNotReadedMessages(true);
    contact->setGroups({});
    EXPECT_FALSE(contact->_zylContact());
    EXPECT_TRUE(contact->allGroups().isEmpty());
    EXPECT_FALSE(m_zylAccount->allZylContacts().contains(old));
}

TEST_F(MergedContactsTest, AGroupOfTwoContactsGoesOnlyWhenBothLeave)
{
    Ptr<NKernel::CContact> const first = m_list.contact(QStringLiteral("5"), { m_work });
    Ptr<NKernel::CContact> const second = m_list.contact(QStringLiteral("6"), { m_work });
    Ptr<NKernel::CZylContact> const merged = m_list.merged({ first, second });
    EXPECT_EQ(merged->allGroups(), GroupSet { m_work });
    // The group counts merged contacts, not their members: two contacts give 1.
    EXPECT_EQ(m_work->zylContactsCount(), 1);
    // The merged contact's groups are the union of its children's. With first in Home and second
    // still in Work it is in both, and Work drops from 1 to 0 only when second leaves too.
    first->setGroups({ m_home });
    EXPECT_EQ(merged->allGroups(), (GroupSet { m_work, m_home }));
    second->setGroups({ m_home });
    EXPECT_EQ(merged->allGroups(), GroupSet { m_home });
    EXPECT_EQ(m_work->zylContactsCount(), 0);
}

TEST_F(MergedContactsTest, DetachingTheLastContactTakesTheMergedContactOutAndEndsWithTheChildren)
{
    Ptr<NKernel::CContact> const contact = m_list.contact(QStringLiteral("5"), { m_work });
    Ptr<NKernel::CZylContact> const merged = m_list.merged({ contact });
    std::vector<std::string> emitted;
    // One shared list for both signals, since their order is what matters.
    QObject::connect(merged.get(), &NKernel::CZylContact::updateProperties, [&] { emitted.push_back("properties"); });
    QObject::connect(merged.get(), &NKernel::CZylContact::updateChildren, [&] { emitted.push_back("children"); });
    merged->detachContact(contact, true);
    EXPECT_FALSE(m_zylAccount->allZylContacts().contains(merged));
    EXPECT_FALSE(contact->_zylContact());
    // Guards the next line, as back() on an empty vector is undefined.
    ASSERT_FALSE(emitted.empty());
    EXPECT_EQ(emitted.back(), "children");
    for (std::size_t i = 0; i < emitted.size(); ++i) {
        if (emitted[i] == "properties") {
            // The search starts at the properties entry itself, so a match can only lie behind it.
            // The cast gives the iterator offset a signed type.
            EXPECT_NE(std::find(emitted.begin() + long(i), emitted.end(), "children"), emitted.end());
        }
    }
}

TEST_F(MergedContactsTest, NineMembersOfAllStatusesCountSevenOnline)
{
    // Each value from 0 to 8 gets a contact and a merged contact of its own, with uins 100 to 108.
    // All nine count as members, while two of the nine values don't count as online. The handles
    // returned by merged are dropped at once, so the count also shows that the list keeps them.
    for (int status = 0; status <= 8; ++status) {
        Ptr<NKernel::CContact> const contact = m_list.contact(QString::number(100 + status), { m_work });
        contact->updateProtocolStatus(ContactStatus(status));
        m_list.merged({ contact });
    }
    EXPECT_EQ(m_work->zylContactsCount(), 9);
    EXPECT_EQ(m_work->onlineZylContactsCount(), 7);
}

class AggregatorTest : public MergedContactsTest
{
protected:
    // The caption arrives as protocol info, the way a server would deliver it, and not through
    // setCaption.
    Ptr<NKernel::CContact> named(QString const& a_uin, QString const& a_caption)
    {
        Ptr<NKernel::CContact> const contact = m_list.contact(a_uin, { m_work });
        contact->updateProtocolInfo({ { PROPERTIES::Caption, a_caption } });
        return contact;
    }

    // Built by a call to named, which works here because the base class with m_list and m_work is
    // complete by then.
    Ptr<NKernel::CContact> m_ann = named(QStringLiteral("5"), QStringLiteral("Ann"));
    Ptr<NKernel::CContact> m_bob = named(QStringLiteral("6"), QStringLiteral("Bob"));
};

TEST_F(AggregatorTest, OneChildIsTheDefaultASecondOneFreezesACopy)
{
    Ptr<NKernel::CZylContact> const merged = m_list.merged({ m_ann });
    // With one child nothing is copied; the caption is read through to the default child.
    EXPECT_FALSE(merged->hasAggregatedInfo());
    EXPECT_EQ(merged->_defaultChild(), m_ann);
    EXPECT_EQ(merged->caption(), QStringLiteral("Ann"));
    // The second child makes the merged contact keep data of its own, taken while Ann was the
    // default. Removing Bob doesn't turn that back.
    m_list.world.manager()._contactFactory()->_attache(m_bob, merged);
    EXPECT_TRUE(merged->hasAggregatedInfo());
    EXPECT_EQ(merged->caption(), QStringLiteral("Ann"));
    merged->detachContact(m_bob, true);
    EXPECT_TRUE(merged->hasAggregatedInfo());
    EXPECT_EQ(merged->caption(), QStringLiteral("Ann"));
}

TEST_F(AggregatorTest, AnInvisibleDefaultChildStaysWhileAnotherIsOnline)
{
    m_ann->updateProtocolStatus(ContactStatus(ContactStatus::Invisible));
    Ptr<NKernel::CZylContact> const merged = m_list.merged({ m_ann, m_bob });
    m_bob->updateProtocolStatus(ContactStatus(ContactStatus::Online));
    // The default child and the source of the status may be different children: Ann remains the
    // default while the status is Bob's.
    EXPECT_EQ(merged->defaultChild(true), Ptr<ITalker>(m_ann));
    EXPECT_EQ(merged->status(), ContactStatus(ContactStatus::Online));
}

// One child answers alone, two through the scan of the set: the status
// follows the children as they come and go.
TEST_F(AggregatorTest, TheStatusComesFromTheBestOfTheChildrenThereNow)
{
    m_ann->updateProtocolStatus(ContactStatus(ContactStatus::Away));
    m_bob->updateProtocolStatus(ContactStatus(ContactStatus::Online));
    // Only Ann is inside at first, so Bob's better status has no effect until he is attached.
    Ptr<NKernel::CZylContact> const merged = m_list.merged({ m_ann });
    EXPECT_EQ(merged->status(), ContactStatus(ContactStatus::Away));
    m_list.world.manager()._contactFactory()->_attache(m_bob, merged);
    EXPECT_EQ(merged->status(), ContactStatus(ContactStatus::Online));
    EXPECT_EQ(merged->_sourceChild(), m_bob);
    merged->detachContact(m_bob, true);
    EXPECT_EQ(merged->status(), ContactStatus(ContactStatus::Away));
    m_ann->updateProtocolStatus(ContactStatus(ContactStatus::Offline));
    EXPECT_EQ(merged->status(), ContactStatus(ContactStatus::Offline));
    merged->detachContact(m_ann, false);
    // Without children the status is -1, which is distinct from Offline, and there is no source
    // child to follow.
    EXPECT_EQ(merged->status(), ContactStatus(-1));
    EXPECT_FALSE(merged->_sourceChild());
}

TEST_F(AggregatorTest, ACaptionNeedsAChildToGoTo)
{
    Ptr<NKernel::CZylContact> const empty = m_list.world.manager()._zylContactFactory()->_create(m_zylAccount, QUuid());
    QString const stateError = QStringLiteral("Операция не была заверешена. Некритическая ошибка в программе (ошибка "
                                              "состояния аггрегатора zyl talker'а)");
    // The qualified call runs the aggregator's own setCaption and passes by any override in the
    // merged contact.
    EXPECT_EQ(FailureText(empty->NKernel::CZylAggregator::setCaption(QStringLiteral("x"))).text(), stateError);

    // A state-1 aggregator whose only child has gone keeps its state and
    // fails the same way instead of reaching a missing child.
    Ptr<NKernel::CZylContact> const merged = m_list.merged({ m_ann });
    merged->detachContact(m_ann, false);
    EXPECT_EQ(merged->currentState(), 0);
    EXPECT_EQ(FailureText(merged->NKernel::CZylAggregator::setCaption(QStringLiteral("x"))).text(), stateError);
    // Aggregating without a child makes no copy, so the caption is null, not merely empty, and the
    // contact that left keeps its own.
    merged->aggregateData(true);
    EXPECT_FALSE(merged->hasAggregatedInfo());
    EXPECT_TRUE(merged->caption().isNull());
    EXPECT_EQ(m_ann->caption(), QStringLiteral("Ann"));
}

TEST_F(MergedContactsTest, ObjectsOfAGoneZylAccountAnswerNullAndAnnounceNothing)
{
    Ptr<NKernel::CContact> const contact = m_list.contact(QStringLiteral("5"));
    Ptr<NKernel::CAccount> const account = m_list.account;
    // The zyl account goes only when its last owner lets go: the manager, the fixture's handles
    // and the one in the world all have to be cleared. The assertion below confirms it, because
    // otherwise the remaining checks would prove nothing.
    m_list.world.manager().removeZylAccount(m_zylAccount);
    m_zylAccount->detachAccount(account);
    m_incoming = nullptr;
    m_work = nullptr;
    m_home = nullptr;
    m_zylAccount = nullptr;
    m_list.world.zylAccount = nullptr;
    ASSERT_FALSE(account->_zylAccount());
    EXPECT_FALSE(account->avatars());
    EXPECT_FALSE(contact->avatars());
    // These calls have no result to compare; the test passes if they return without reaching for
    // the missing zyl account.
    account->notifyContactListDataChange();
    contact->notifyContactListDataChange();
    contact->addToIncoming();
    EXPECT_TRUE(contact->allGroups().isEmpty());
}

} // namespace
