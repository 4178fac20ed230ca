/*
 * Checks a Zyl contact that stands for several contacts: which lists it belongs to, what it
 * reports as changed, and how group edits, merges, removal and authorisation requests spread over
 * its members. Members are scripted contacts that record each request and then accept, refuse or
 * hold their answer, so a test can look at the state before and after an account replies. Outcomes
 * are read from the returned deferred, from the members' recorded calls and from the error texts
 * shown to the user. Conversations are checked with a subclass that counts its endings.
 */
#include "conversation.h"
#include "core/kernel/fakes/contact_list.h"
#include "core/kernel/fakes/scripted_members.h"
#include "messagepool/messagepool.h"
#include <weftline/sequence/logic_error.h>
#include <weftline/sequence/notify.h>
#include <zyl/kernel/iconversationfactory.h>
#include <zyl/protocol/protocolproperties.h>

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using GroupSet = QSet<Ptr<NKernel::CZylContactGroup>>;

// "done", "error" or "pending".
std::string zylContactOutcome(Ptr<defer::defer_base> const& a_deferred)
{
    // Neither flag set means that the deferred is still waiting, which is how the tests see that a
    // held answer keeps an operation open.
    return a_deferred->m_success ? "done" : a_deferred->m_error ? "error" : "pending";
}

// An open conversation that counts the calls that end it.
class CFinishCountingConversation : public NKernel::CConversation
{
public:
    using NKernel::CConversation::CConversation;

    // Only counts and does not call the base class, so the conversation stays open and can be
    // installed again.
    void finish() override { ++finishes; }

    int finishes = 0;
};

class ZylContactTest : public testing::Test
{
protected:
    // Makes a member on the world's account. Its edits are recorded in calls and answered as
    // answers.next says; the tests rely on that setting staying in force until it is changed.
    Ptr<CEditScriptedContact> contact(QString const& a_uin, GroupSet const& a_groups)
    {
        return newEditScriptedContact(m_list.account, a_uin, a_groups);
    }

    // The fields below are initialised from this one and must follow it.
    ContactListWorld m_list;
    // Collects the error texts shown in this world. take() hands them over and empties the list,
    // so each check sees only what came since the last one.
    ShownErrors m_shown { m_list.world };
    Ptr<NKernel::CZylAccount> m_zylAccount = m_list.world.zylAccount;
    Ptr<NKernel::CZylContactGroup> m_incoming = m_zylAccount->_incomingGroup();
    Ptr<NKernel::CZylContactGroup> m_work = m_list.group(QStringLiteral("Work"));
    Ptr<NKernel::CZylContactGroup> m_home = m_list.group(QStringLiteral("Home"));
};

TEST_F(ZylContactTest, MembershipOfTheListsFollowsTheIncomingGroup)
{
    // One row gives the member's groups, whether its Zyl contact is attached to the Zyl account,
    // and the two expected answers.
    struct Case
    {
        char const* name;
        GroupSet groups;
        bool attached;
        bool inContactList;
        bool inZylContactList;
    };
    // Incoming alone keeps the contact out of both lists. A further group beside it is enough for
    // the contact list, but for the Zyl list Incoming still rules it out.
    std::vector<Case> const cases {
        { "incoming", { m_incoming }, true, false, false },
        { "incoming and work", { m_incoming, m_work }, true, true, false },
        { "work", { m_work }, true, true, true },
        { "not attached", { m_work }, false, false, false },
    };
    // Counted up before use, giving uins 11 to 14, since all rows create contacts on the same
    // account.
    int uin = 10;
    for (Case const& item : cases) {
        SCOPED_TRACE(item.name);
        Ptr<CEditScriptedContact> const member = contact(QString::number(++uin), item.groups);
        Ptr<NKernel::CZylContact> merged;
        if (item.attached) {
            merged = m_list.merged({ member });
        } else {
            // Created without being attached to the Zyl account, so it is in neither list although
            // its member is in Work.
            merged = m_list.world.manager()._zylContactFactory()->_create(m_zylAccount, QUuid());
            merged->attachContact(member);
        }
        EXPECT_EQ(merged->isInContactList(), item.inContactList);
        EXPECT_EQ(merged->isInZylContactList(), item.inZylContactList);
    }
}

// A property set of a Zyl contact that its file stores is a change of the
// list, told with the Zyl contact; a set kept in memory alone and its
// contacts' presence are not, or each presence would plan a save.
TEST_F(ZylContactTest, OnlyAStoredPropertyOfTheZylContactIsAChangeOfTheList)
{
    Ptr<CEditScriptedContact> const member = contact(QStringLiteral("5"), { m_work });
    Ptr<NKernel::CZylContact> const merged = m_list.merged({ member });
    // Makes the "cl" set one that is stored. The "view" set used below is left as it is and stands
    // for the values kept in memory alone.
    merged->properties(QStringLiteral("cl")).setSerializable(true, false);
    std::vector<IZylAccount::ListChange> told;
    // listChange() is read inside the slot, while the signal that it describes is being delivered.
    QObject::connect(m_zylAccount.get(), &NKernel::CZylAccount::contactListDataChanged,
        [&] { told.push_back(m_zylAccount->listChange()); });
    merged->setPropertyValue(QStringLiteral("note"), QStringLiteral("shown"), QStringLiteral("view"));
    member->updateProtocolStatus(ContactStatus(ContactStatus::Online));
    member->updateProtocolStatus(ContactStatus(ContactStatus::Away));
    EXPECT_TRUE(told.empty());
    // Up to here nothing may have been told, so the one entry expected below can come only from
    // this line.
    merged->setPropertyValue(QStringLiteral("expanded"), true, QStringLiteral("cl"));
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].scope, IZylAccount::ListChange::Items);
    EXPECT_EQ(told[0].zylContact, static_cast<IZylContact*>(merged.get()));
}

// A member's change is the Zyl contact's: told once as its own and once by
// the groups it derives again, until the member leaves it.
TEST_F(ZylContactTest, AMemberChangeIsToldByItsZylContactUntilTheMemberLeaves)
{
    Ptr<CEditScriptedContact> const staying = contact(QStringLiteral("5"), { m_work });
    Ptr<CEditScriptedContact> const leaving = contact(QStringLiteral("6"), { m_home });
    Ptr<NKernel::CZylContact> const merged = m_list.merged({ staying, leaving });
    QSignalSpy told(merged.get(), &NKernel::CZylContact::updateProperties);
    // The member reports a change without changing its groups. The count is still 2, one from the
    // group pass and one for the member.
    emit leaving->updateProperties();
    EXPECT_EQ(told.count(), 2);
    merged->detachContact(leaving, true);
    EXPECT_EQ(merged->allGroups(), GroupSet { m_work }) << "the groups follow the members left";
    // The detach has sent signals of its own, which must not be counted with the next step.
    told.clear();
    emit leaving->updateProperties();
    EXPECT_EQ(told.count(), 0);
    // Shows that the silence above belongs to the member that left: the one that stayed is still
    // heard, with the same two signals.
    emit staying->updateProperties();
    EXPECT_EQ(told.count(), 2);
}

TEST_F(ZylContactTest, ANewDefaultConversationFinishesTheOldOneAndAFinishedOneIsDropped)
{
    Ptr<NKernel::CZylContact> const merged = m_list.merged({ contact(QStringLiteral("5"), { m_work }) });
    Ptr<NKernel::CMessagePool> const pool = m_list.world.core->_messagePool();
    QDateTime const begin = QDateTime::fromSecsSinceEpoch(100, Qt::UTC);
    Ptr<CFinishCountingConversation> const first = _new_ptr(new CFinishCountingConversation(pool, begin, {}));
    Ptr<CFinishCountingConversation> const second = _new_ptr(new CFinishCountingConversation(pool, begin, {}));
    merged->setDefaultConversation(first);
    // Installing the conversation that is already the default must not finish it, or it would be
    // ended while still in use.
    merged->setDefaultConversation(first);
    EXPECT_EQ(first->finishes, 0) << "installed again, not ended";
    merged->setDefaultConversation(second);
    EXPECT_EQ(first->finishes, 1);
    EXPECT_EQ(merged->defaultConversation(), Ptr<IConversation>(second));

    // An end time 60 seconds after the begin makes this conversation a finished one from the
    // start.
    Ptr<NKernel::CConversation> const ended
        = _new_ptr(new NKernel::CConversation(pool, begin, begin.addSecs(60), QSet<Ptr<ITalker>> {}));
    // The old conversation is finished although the new one is not kept, so the contact is left
    // with no default conversation at all.
    merged->setDefaultConversation(ended);
    EXPECT_EQ(second->finishes, 1);
    EXPECT_FALSE(merged->defaultConversation());
    EXPECT_FALSE(merged->_defaultConversation());
}

TEST_F(ZylContactTest, AddingToAGroupOneContactIsInAlreadyHasSucceededAtOnce)
{
    Ptr<CEditScriptedContact> const inWork = contact(QStringLiteral("5"), { m_work });
    Ptr<CEditScriptedContact> const inHome = contact(QStringLiteral("6"), { m_home });
    Ptr<NKernel::CZylContact> const merged = m_list.merged({ inWork, inHome });
    // Holds the other member's answer, so the success below can only come from the member that is
    // in Work already.
    inHome->answers.next = EScriptedAnswer::Hold;

    // Adding needs one success. The member already in the group counts as one and is not asked,
    // while the request to the other still goes out and stays unanswered.
    EXPECT_EQ(zylContactOutcome(merged->addToGroup(m_work)), "done");
    EXPECT_TRUE(inWork->calls.isEmpty());
    EXPECT_EQ(inHome->calls, QStringList { QStringLiteral("add Work") });
}

// Each spread edit asks the concerned contacts only, shows each refusal and
// fails by its mode while the other contacts' changes stand.
TEST_F(ZylContactTest, GroupEditsAskTheConcernedContactsAndShowEachRefusal)
{
    Ptr<CEditScriptedContact> const first = contact(QStringLiteral("5"), { m_work, m_home });
    Ptr<CEditScriptedContact> const second = contact(QStringLiteral("6"), { m_work });
    Ptr<CEditScriptedContact> const outside = contact(QStringLiteral("7"), { m_home });
    Ptr<NKernel::CZylContact> const merged = m_list.merged({ first, second, outside });
    // Stays in force for this member through the remove, the move and the add below.
    second->answers.next = EScriptedAnswer::Fail;

    // Removal needs all concerned members to agree. The first leaves Work, the second refuses and
    // the third was never there, so the whole fails while the first member's change is kept.
    EXPECT_EQ(zylContactOutcome(merged->removeFromGroup(m_work)), "error");
    EXPECT_EQ(first->allGroups(), GroupSet { m_home });
    EXPECT_EQ(first->calls, QStringList { QStringLiteral("remove Work") });
    EXPECT_TRUE(outside->calls.isEmpty());
    EXPECT_EQ(m_shown.take(), QStringList { scriptedRefusalText(QStringLiteral("6")) });

    // Only the second member is still in Work, because its removal was refused, so it alone is
    // asked to move.
    EXPECT_EQ(zylContactOutcome(merged->move(m_work, m_home)), "error");
    EXPECT_EQ(second->calls.last(), QStringLiteral("move Work Home"));
    EXPECT_EQ(first->calls.size(), 1) << "no longer in the source";
    EXPECT_TRUE(outside->calls.isEmpty()) << "only in the target";
    EXPECT_EQ(m_shown.take(), QStringList { scriptedRefusalText(QStringLiteral("6")) });

    Ptr<NKernel::CZylContactGroup> const other = m_list.group(QStringLiteral("Other"));
    outside->answers.next = EScriptedAnswer::Fail;
    // None of the three is in Other, so all are asked: two refuse at once and this one is held.
    first->answers.next = EScriptedAnswer::Hold;
    Ptr<defer::defer_base> const added = merged->addToGroup(other);
    EXPECT_EQ(zylContactOutcome(added), "pending") << "one may still succeed";
    // The last open answer is a refusal too. With no success left to hope for the add fails, and
    // three refusals have been shown in all.
    first->answers.release(false);
    EXPECT_EQ(zylContactOutcome(added), "error");
    EXPECT_EQ(m_shown.take().size(), 3);

    Ptr<NKernel::CZylContact> const empty = m_list.world.manager()._zylContactFactory()->_create(m_zylAccount, QUuid());
    // With no members, adding fails because nobody can succeed, and removing succeeds because
    // nobody can refuse.
    EXPECT_EQ(zylContactOutcome(empty->addToGroup(m_work)), "error");
    EXPECT_EQ(zylContactOutcome(empty->removeFromGroup(m_work)), "done");
}

TEST_F(ZylContactTest, MergingListedContactsMovesThemBeforeItReturns)
{
    Ptr<CEditScriptedContact> const ours = contact(QStringLiteral("5"), { m_work });
    Ptr<CEditScriptedContact> const first = contact(QStringLiteral("6"), { m_home });
    Ptr<CEditScriptedContact> const second = contact(QStringLiteral("7"), { m_work });
    Ptr<NKernel::CZylContact> const merged = m_list.merged({ ours });
    Ptr<NKernel::CZylContact> const other = m_list.merged({ first, second });

    // Both moved contacts are in a list already, so no account is asked and the result is there on
    // return. The group given does not replace their own: the first contact brings Home along, and
    // the merged set is Work and Home.
    EXPECT_EQ(zylContactOutcome(merged->merge(other, m_work)), "done");
    EXPECT_EQ(merged->allContacts(), (QSet<Ptr<NKernel::CContact>> { ours, first, second }));
    EXPECT_TRUE(other->allContacts().isEmpty());
    // A Zyl contact that has lost its last member to a merge is taken out of the Zyl account.
    EXPECT_FALSE(other->isInZylAccount());
    EXPECT_FALSE(m_zylAccount->allZylContacts().contains(other));
    EXPECT_EQ(merged->allGroups(), (GroupSet { m_work, m_home }));
    EXPECT_TRUE(first->calls.isEmpty());
    // Merging a contact with itself succeeds at once.
    EXPECT_EQ(zylContactOutcome(merged->merge(merged, m_work)), "done");
}

TEST_F(ZylContactTest, AMergedContactOutsideItsListMovesOnlyOnceItsAccountAddedIt)
{
    Ptr<NKernel::CZylContact> const merged = m_list.merged({ contact(QStringLiteral("5"), { m_work }) });
    // Being in Incoming alone, this contact counts as not listed, so its account must add it to
    // Work before it may move.
    Ptr<CEditScriptedContact> const stranger = contact(QStringLiteral("6"), { m_incoming });
    Ptr<NKernel::CZylContact> const other = m_list.merged({ stranger });
    stranger->answers.next = EScriptedAnswer::Hold;

    Ptr<defer::defer_base> const refused = merged->merge(other, m_work);
    EXPECT_EQ(stranger->calls, QStringList { QStringLiteral("add Work") });
    // While the answer is open the contact still belongs to its old Zyl contact; moving it now
    // would have to be undone on a refusal.
    EXPECT_EQ(stranger->_zylContact(), other);
    stranger->answers.release(false);
    EXPECT_EQ(zylContactOutcome(refused), "error");
    EXPECT_EQ(stranger->_zylContact(), other);
    EXPECT_TRUE(m_shown.take().isEmpty()) << "the merge shows nothing";

    // The script still says Hold, so this second try waits again until the answer is released,
    // this time with success.
    Ptr<defer::defer_base> const accepted = merged->merge(other, m_work);
    stranger->answers.release(true);
    EXPECT_EQ(zylContactOutcome(accepted), "done");
    EXPECT_EQ(stranger->_zylContact(), merged);
    EXPECT_FALSE(other->isInZylAccount());
}

// A refusing member tells its own refusal, naming what and where: the whole
// removal fails without a second text of its own.
TEST_F(ZylContactTest, ARemovalThatAContactRefusesFailsWithoutASecondTextAndKeepsTheContact)
{
    Ptr<CEditScriptedContact> const first = contact(QStringLiteral("5"), { m_work });
    Ptr<CEditScriptedContact> const second = contact(QStringLiteral("6"), { m_home });
    Ptr<NKernel::CZylContact> const merged = m_list.merged({ first, second });
    merged->setCaption(QStringLiteral("Ann"));
    second->answers.next = EScriptedAnswer::Fail;

    Ptr<defer::defer_base> const removal = merged->remove();
    // Reads the failure's text from the deferred. An empty text with m_error set means that the
    // removal failed but has nothing to say itself.
    FailureText const failure(removal);
    EXPECT_TRUE(removal->m_error);
    EXPECT_EQ(failure.text(), QString());
    // One refusal is enough to keep the Zyl contact in its account, although the first member did
    // not refuse.
    EXPECT_TRUE(merged->isInZylAccount());
    EXPECT_TRUE(m_zylAccount->allZylContacts().contains(merged));
    EXPECT_TRUE(m_shown.take().isEmpty());

    Ptr<NKernel::CZylContact> const empty = m_list.world.manager()._zylContactFactory()->_create(m_zylAccount, QUuid());
    // Attached first, so that the removal has something to take out of the account. Having no
    // member to ask, it is done at once.
    m_list.world.manager()._zylContactFactory()->_attache(empty);
    EXPECT_EQ(zylContactOutcome(empty->remove()), "done");
    EXPECT_FALSE(empty->isInZylAccount());
}

TEST_F(ZylContactTest, AnEmptyCaptionIsRefusedAndAuthorisationRefusalsAreShown)
{
    Ptr<CEditScriptedContact> const first = contact(QStringLiteral("5"), { m_work });
    Ptr<CEditScriptedContact> const second = contact(QStringLiteral("6"), { m_work });
    // Gives the merged contact a caption to lose: it shows the first member's "Ann" until it is
    // given one itself.
    first->updateProtocolInfo({ { PROPERTIES::Caption, QStringLiteral("Ann") } });
    Ptr<NKernel::CZylContact> const merged = m_list.merged({ first, second });
    try {
        merged->setCaption(QString());
        ADD_FAILURE() << "no error";
    } catch (notify<undefineError>* error) {
        EXPECT_EQ(error->message(), QStringLiteral("Имя контакта не может быть пустым."));
        EXPECT_EQ(error->caption(), QStringLiteral("@error@"));
        // Thrown by pointer, so the test owns the error and deletes it.
        delete error;
    }
    EXPECT_EQ(merged->caption(), QStringLiteral("Ann"));

    // The refusal of one member does not keep the other from being asked. The call hands no result
    // to the test, so the shown text is the only trace of the failure.
    second->answers.next = EScriptedAnswer::Fail;
    merged->sendAuthorizationRequest(QStringLiteral("please"));
    EXPECT_EQ(first->calls, QStringList { QStringLiteral("auth please") });
    EXPECT_EQ(second->calls, QStringList { QStringLiteral("auth please") });
    EXPECT_EQ(m_shown.take(), QStringList { scriptedRefusalText(QStringLiteral("6")) });
}

} // namespace
