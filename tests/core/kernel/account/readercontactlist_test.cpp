/*
 * Plays the part of a server that reports its contact list to an account, and checks the groups,
 * contacts and merged contacts that come out of it. The tests call the account's report handlers
 * directly, many of them after loadList has put in a small list and closed it. Where the outcome
 * of a report matters, a ReaderCookie opens a pending action on the Zyl account, its number goes
 * along with the report, and the state of the action afterwards tells success from failure; a
 * report sent with cookie 0 has no action to end. The last test needs no account and checks how
 * guardCallback stops exceptions.
 */
#include "account/readerguard.h"
#include "accounterrors.h"
#include "actionmanager.h"
#include "core/kernel/fakes/contact_list.h"
#include "support/event_wait.h"
#include "support/qt_printers.h"
#include "support/recording_sink.h"
#include <weftline/logger/levels.h>
#include <zyl/kernel/kernelerrors.h>

#include <gtest/gtest.h>

#include <QCoreApplication>

namespace {

// A pending action of the Zyl account, to see how a report ends it.
class ReaderCookie
{
public:
    // The action comes from the manager of the Zyl account, so this has to be the Zyl account of
    // the same world as the account under test: its reports are to find the cookie there.
    explicit ReaderCookie(NKernel::CZylAccount& a_zylAccount)
        : m_action(a_zylAccount._actionManager()->createAction(NKernel::CActionManager::ErrorMaker()))
    {
    }

    quint64 cookie() const { return m_action.cookie; }
    bool succeeded() const { return m_action.result.is_execute_callback(); }
    bool failedWithCooperationError() const
    {
        // True only for a failure of this one kind: an action that is still pending, has succeeded
        // or failed with another error gives false.
        bool cooperation = false;
        m_action.result.add_exception_callback([&cooperation](sequence::exception const& a_error) {
            // The pointer form of dynamic_cast yields null for another exception type instead of
            // throwing, so an unexpected error simply leaves the flag false.
            cooperation = dynamic_cast<kernel::connectionCooperationError const*>(a_error.get()) != nullptr;
        });
        // The callback gets a turn of the event loop before the flag is read; a callback that is
        // queued rather than called at once would otherwise be missed.
        QCoreApplication::processEvents();
        return m_action.result.is_execute_exception_callback() && cooperation;
    }

private:
    NKernel::Action m_action;
};

QHash<QString, QVariant> readerGroupRecord(QString const& a_caption)
{
    // The record holds the caption alone; the id of the group travels as a separate argument of
    // the report.
    return { { QStringLiteral("caption"), a_caption } };
}

// The account of a contact list world, fed the reports of a server list.
class ReaderContactListTest : public ::testing::Test
{
protected:
    NKernel::CAccount& account() { return *list.account; }

    // Two server groups, one contact in each and one in no group.
    void loadList()
    {
        // Groups go first, because a contact reported under an id that is not listed yet is kept
        // without a group.
        account().onGroupAdded(1, readerGroupRecord("Friends"), 0);
        account().onGroupAdded(2, readerGroupRecord("Work"), 0);
        account().onContactAdded("100", 1, {}, 0);
        account().onContactAdded("200", 2, {}, 0);
        // An invalid QVariant in place of an id stands for no group, and the contact ends up in
        // the null group.
        account().onContactAdded("300", QVariant(), {}, 0);
        account().onContactListLoaded();
    }

    // Goes by what the contact itself says of its groups, so it also shows whether a change of a
    // group has reached its contacts.
    QStringList groupCaptions(Ptr<NKernel::CContact> const& a_contact) const
    {
        QStringList captions;
        for (Ptr<NKernel::CZylContactGroup> const& group : a_contact->allGroups())
            captions.append(group->caption());
        // allGroups is a QSet without a fixed order; sorted captions can be compared with a
        // literal list.
        captions.sort();
        return captions;
    }

    // Tells a group that was reused from a second one made with the same caption, which a lookup
    // by id could not show.
    int groupsCaptioned(QString const& a_caption) const
    {
        int count = 0;
        // The comparison adds 1 for a match and 0 otherwise.
        list.world.zylAccount->forAllGroups(
            [&](Ptr<NKernel::CZylContactGroup> const& a_group) { count += a_group->caption() == a_caption; });
        return count;
    }

    ContactListWorld list;
};

TEST_F(ReaderContactListTest, ALoadedListBecomesUserGroupsOfMergedContacts)
{
    loadList();

    Ptr<NKernel::CZylContactGroup> const friends = account().group(1);
    ASSERT_TRUE(friends);
    EXPECT_EQ("Friends", friends->caption());
    EXPECT_TRUE(friends->isInZylAccount());
    // The user group remembers the server's id per account, which is how group(1) and this object
    // belong together.
    EXPECT_TRUE(friends->hasProtocolInfo(list.account, 1));
    EXPECT_EQ("Work", account().group(2)->caption());

    for (QString const uin : { "100", "200", "300" }) {
        SCOPED_TRACE(uin.toStdString());
        Ptr<NKernel::CContact> const contact = account().contact(uin);
        ASSERT_TRUE(contact);
        // Fatal checks, since the lines after them dereference both pointers.
        ASSERT_TRUE(contact->_zylContact());
        EXPECT_TRUE(contact->_zylContact()->isInZylAccount());
        // The link is checked from the other end too: the contact knows its merged contact, and
        // the merged contact lists it.
        EXPECT_TRUE(contact->_zylContact()->allContacts().contains(contact));
    }
    EXPECT_EQ(QStringList { "Friends" }, groupCaptions(account().contact("100")));
    EXPECT_EQ(QStringList { "Work" }, groupCaptions(account().contact("200")));
    // Comparing the whole set proves that the null group is the only one, not merely one of
    // several.
    EXPECT_EQ(QSet<Ptr<NKernel::CZylContactGroup>> { list.world.zylAccount->_nullGroup() },
        account().contact("300")->allGroups());
}

// Servers report only who is online; a reconnection has forgotten every
// status, so the contacts left unspoken of would stay unknown.
TEST_F(ReaderContactListTest, ContactsTheServerLeavesUnspokenOfAreOfflineOnceTheListIsIn)
{
    account().onGroupAdded(1, readerGroupRecord("Friends"), 0);
    account().onContactAdded("100", 1, {}, 0);
    account().onContactAdded("200", 1, {}, 0);
    // This status arrives while the list is still open, and closing the list must not overwrite
    // it.
    account().onContactStatusChanged("100", ContactStatus::Away);
    ASSERT_TRUE(account().contact("200"));
    // As the end of the last session left it.
    account().contact("200")->cleanProtocolInfo();
    // The end of the list is what settles the statuses: 100 was spoken of and keeps Away, 200 was
    // wiped above and goes from unknown to Offline.
    account().onContactListLoaded();
    // The qualified call reads the status as CPerson has it, whatever CContact itself may declare
    // under that name.
    EXPECT_EQ(ContactStatus(ContactStatus::Away), account().contact("100")->CPerson::status());
    EXPECT_EQ(ContactStatus(ContactStatus::Offline), account().contact("200")->CPerson::status());
    // Offline was only assumed, so a later report still replaces it.
    account().onContactStatusChanged("200", ContactStatus::Online);
    EXPECT_EQ(ContactStatus(ContactStatus::Online), account().contact("200")->CPerson::status());
}

TEST_F(ReaderContactListTest, AServerGroupJoinsTheUserGroupOfItsCaption)
{
    // The group exists before the server mentions it and has no id of this account yet.
    Ptr<NKernel::CZylContactGroup> const existing = list.group("Friends");
    ReaderCookie const added(*list.world.zylAccount);

    account().onGroupAdded(7, readerGroupRecord("Friends"), added.cookie());

    EXPECT_TRUE(added.succeeded());
    // Same object, not just the same caption: id 7 was attached to the user's group instead of to
    // a new one.
    EXPECT_EQ(existing, account().group(7));
    EXPECT_EQ(1, groupsCaptioned("Friends"));
    EXPECT_EQ(QSet<NKernel::CGroupId> { NKernel::CGroupId(7) }, existing->protocolGroupIds(list.account));

    // The same id again only updates what the group holds.
    ReaderCookie const again(*list.world.zylAccount);
    // The second report carries an additional key, so the check below can tell an update of the
    // stored record from a report that was dropped.
    account().onGroupAdded(7, { { "caption", "Friends" }, { "extra", 5 } }, again.cookie());
    EXPECT_TRUE(again.succeeded());
    EXPECT_EQ(5, existing->protocolInfo(list.account, 7).value("extra"));
    EXPECT_EQ(1, groupsCaptioned("Friends"));
}

TEST_F(ReaderContactListTest, ARenameMovesTheIdAndItsContactsToTheGroupOfTheNewCaption)
{
    loadList();
    // Taken before the rename, because group(1) answers with another object afterwards.
    Ptr<NKernel::CZylContactGroup> const friends = account().group(1);
    ReaderCookie const renamed(*list.world.zylAccount);

    // The caption changes from Friends to Best for id 1; no report about contact 100 follows, so
    // its move is the work of this call alone.
    account().onGroupUpdated(1, readerGroupRecord("Best"), renamed.cookie());

    EXPECT_TRUE(renamed.succeeded());
    Ptr<NKernel::CZylContactGroup> const best = account().group(1);
    ASSERT_TRUE(best);
    EXPECT_EQ("Best", best->caption());
    EXPECT_TRUE(best->hasProtocolInfo(list.account, 1));
    // The old group object still exists here through the pointer, but holds no id of this account
    // any more.
    EXPECT_FALSE(friends->hasAnyProtocolInfo(list.account));
    EXPECT_EQ(QStringList { "Best" }, groupCaptions(account().contact("100")));

    // No caption, or the same one, only merges the record.
    ReaderCookie const updated(*list.world.zylAccount);
    account().onGroupUpdated(1, { { "flag", true } }, updated.cookie());
    EXPECT_TRUE(updated.succeeded());
    EXPECT_EQ(best, account().group(1));
    EXPECT_EQ(true, best->protocolInfo(list.account, 1).value("flag"));
}

TEST_F(ReaderContactListTest, RemovingAContactsLastIdDropsItFromTheListAndItsMergedContact)
{
    loadList();
    // Both pointers are taken while the contact is listed; after the removal the account no longer
    // finds it by uin, and only these pointers can show how it was detached.
    Ptr<NKernel::CContact> const contact = account().contact("100");
    Ptr<NKernel::CZylContact> const merged = contact->_zylContact();
    ReaderCookie const removed(*list.world.zylAccount);

    // Contact 100 was listed under id 1 alone, so losing that id leaves it with none and it leaves
    // the list.
    account().onContactRemoved("100", 1, removed.cookie());

    EXPECT_TRUE(removed.succeeded());
    EXPECT_FALSE(account().contact("100"));
    EXPECT_FALSE(contact->isAttachedToAccount());
    EXPECT_TRUE(contact->allGroups().isEmpty());
    EXPECT_FALSE(merged->allContacts().contains(contact));
}

TEST_F(ReaderContactListTest, ReportsTheAccountCannotMatchFailTheirCookieAndChangeNothing)
{
    loadList();
    // Each case pairs a name for the trace with a report that has an empty key part or names an id
    // or uin missing from the loaded list, which has groups 1 and 2 and contacts 100, 200 and 300.
    struct Case
    {
        char const* name;
        std::function<void(NKernel::CAccount&, quint64)> report;
    } const cases[] = {
        { "a contact with an empty uin",
            [](NKernel::CAccount& a_account, quint64 a_cookie) { a_account.onContactAdded("", 1, {}, a_cookie); } },
        { "a group without a caption",
            [](NKernel::CAccount& a_account, quint64 a_cookie) { a_account.onGroupAdded(9, {}, a_cookie); } },
        { "an unknown group updated",
            [](NKernel::CAccount& a_account, quint64 a_cookie) {
                a_account.onGroupUpdated(9, readerGroupRecord("X"), a_cookie);
            } },
        { "an unknown contact moved",
            [](NKernel::CAccount& a_account, quint64 a_cookie) { a_account.onContactMoved("400", 1, 2, a_cookie); } },
        { "a move into an unknown group",
            [](NKernel::CAccount& a_account, quint64 a_cookie) { a_account.onContactMoved("100", 1, 9, a_cookie); } },
        { "a removal from an unknown group",
            [](NKernel::CAccount& a_account, quint64 a_cookie) { a_account.onContactRemoved("100", 9, a_cookie); } },
    };
    // The cases share one loaded list, so a case that changed something would also spoil those
    // after it; the checks at the end of the loop body hold the list to its first state.
    for (Case const& item : cases) {
        SCOPED_TRACE(item.name);
        ReaderCookie const cookie(*list.world.zylAccount);
        // The error has to travel through the cookie: a handler that threw would fail here even if
        // the action failed as well.
        EXPECT_NO_THROW(item.report(account(), cookie.cookie()));
        EXPECT_TRUE(cookie.failedWithCooperationError());
        EXPECT_FALSE(account().contact("400"));
        EXPECT_FALSE(account().group(9));
        // Covers the two cases that name the known contact 100 with the unknown group 9: neither
        // may take it out of Friends.
        EXPECT_EQ(QStringList { "Friends" }, groupCaptions(account().contact("100")));
    }
}

// Real servers keep contacts under groups gone from their list.
TEST_F(ReaderContactListTest, AContactUnderAnIdTheListLacksStaysWithoutAGroupUnlessListedInOne)
{
    account().onGroupAdded(1, readerGroupRecord("Friends"), 0);
    ReaderCookie const orphan(*list.world.zylAccount);
    // Drops what was logged so far, so that the count below covers this one report.
    logRecords().take();

    // Id 9 was not reported as a group. The report still succeeds, unlike a move into group 9,
    // which fails its cookie.
    account().onContactAdded("400", 9, {}, orphan.cookie());

    EXPECT_TRUE(orphan.succeeded());
    ASSERT_TRUE(account().contact("400"));
    EXPECT_EQ(QSet<Ptr<NKernel::CZylContactGroup>> { list.world.zylAccount->_nullGroup() },
        account().contact("400")->allGroups());
    std::vector<std::wstring> const warnings = logRecords().take(mlog::LL_WARN);
    // Fatal, because front() needs an element.
    ASSERT_EQ(1u, warnings.size());
    EXPECT_NE(std::wstring::npos, warnings.front().find(L"400"));

    // Listed in a real group too, in either order: there alone.
    account().onContactAdded("400", 1, {}, 0);
    // 400 came under the missing id 9 first and under 1 second; 100 comes under 1 first and 9
    // second. Both must end up in Friends alone.
    account().onContactAdded("100", 1, {}, 0);
    account().onContactAdded("100", 9, {}, 0);
    account().onContactListLoaded();
    for (QString const uin : { "400", "100" }) {
        SCOPED_TRACE(uin.toStdString());
        EXPECT_EQ(QStringList { "Friends" }, groupCaptions(account().contact(uin)));
    }
}

// The list's contacts as the loader of the file places them, and the
// server's list with the id of "Old" under the caption "New": the group of
// the old caption goes once nothing else holds it.
TEST_F(ReaderContactListTest, AGroupTheServerListHoldsUnderANewCaptionIsRenamedAtTheListsEnd)
{
    // A second account that gets no reports in this test, so what its contact holds must survive
    // the end of the first account's list.
    Ptr<NKernel::CAccount> const other = list.world.account(QStringLiteral("2"));
    other->init(nullptr);
    list.world.zylAccount->attachAccount(other);
    Ptr<NKernel::CZylContactGroup> const old = list.group("Old");
    Ptr<NKernel::CZylContactGroup> const shared = list.group("Shared");
    Ptr<NKernel::CZylContactGroup> const kept = list.group("Kept");
    Ptr<NKernel::CZylContactGroup> const spare = list.group("Spare");
    // Makes a contact that carries its user group before any server report, then gives it a merged
    // contact, so that the reports below meet a list already in place.
    auto const preloaded = [&](Ptr<NKernel::CAccount> const& a_account, QString const& a_uin,
                               Ptr<NKernel::CZylContactGroup> const& a_group) {
        Ptr<NKernel::CContact> const made = list.world.manager()._contactFactory()->_create(Uin(a_uin), a_account);
        made->setPreloadGroup({ a_group });
        list.merged({ made });
    };
    // 100 is all that holds Old, while Shared has 200 of this account and 900 of the other. 300
    // sits in Kept, whose caption the server still uses, and Spare gets no contact at all.
    preloaded(list.account, "100", old);
    preloaded(list.account, "200", shared);
    // Of an account not signed on yet.
    preloaded(other, "900", shared);
    preloaded(list.account, "300", kept);

    // Id 1 now reads New, though its contacts 100 and 200 were placed in Old and Shared; id 2
    // matches Kept by caption.
    account().onGroupAdded(1, readerGroupRecord("New"), 0);
    account().onGroupAdded(2, readerGroupRecord("Kept"), 0);
    account().onContactAdded("100", 1, {}, 0);
    account().onContactAdded("200", 1, {}, 0);
    account().onContactAdded("300", 2, {}, 0);
    account().onContactListLoaded();

    // Polled, since the group may leave the account only after further turns of the event loop.
    EXPECT_TRUE(eventWait::until([&] { return !old->isInZylAccount(); }));
    EXPECT_EQ(0, groupsCaptioned("Old"));
    EXPECT_EQ(QStringList { "New" }, groupCaptions(account().contact("100")));
    EXPECT_EQ(QStringList { "New" }, groupCaptions(account().contact("200")));
    // Three reasons to stay: Shared still holds 900, Kept has id 2, and Spare had no contact to
    // lose, so an empty group alone is no cause for removal.
    for (Ptr<NKernel::CZylContactGroup> const& group : { shared, kept, spare }) {
        SCOPED_TRACE(group->caption().toStdString());
        EXPECT_TRUE(group->isInZylAccount());
    }
}

TEST_F(ReaderContactListTest, ReportsOfWhatIsAlreadyGoneSucceed)
{
    loadList();
    ReaderCookie const group(*list.world.zylAccount);
    // Neither group 9 nor contact 400 is in the loaded list, and a removal asks for just that
    // state. Removing the known contact 100 from the unknown group 9 is another matter and fails.
    account().onGroupRemoved(9, group.cookie());
    EXPECT_TRUE(group.succeeded());

    ReaderCookie const contact(*list.world.zylAccount);
    account().onContactRemoved("400", 1, contact.cookie());
    EXPECT_TRUE(contact.succeeded());
}

TEST_F(ReaderContactListTest, MovesAndAddsChangeTheContactsIds)
{
    loadList();
    Ptr<NKernel::CContact> const contact = account().contact("100");

    ReaderCookie const moved(*list.world.zylAccount);
    // The set must be exactly 2 afterwards: the old id is gone, and the contact stayed attached in
    // between instead of being dropped with its last id.
    account().onContactMoved("100", 1, 2, moved.cookie());
    EXPECT_TRUE(moved.succeeded());
    EXPECT_EQ(QSet<NKernel::CGroupId> { NKernel::CGroupId(2) }, contact->groupIds());
    EXPECT_TRUE(contact->isAttachedToAccount());

    ReaderCookie const same(*list.world.zylAccount);
    // Source and target are the same. A move that added 2 and then took 2 away would leave the set
    // empty.
    account().onContactMoved("100", 2, 2, same.cookie());
    EXPECT_TRUE(same.succeeded());
    EXPECT_EQ(QSet<NKernel::CGroupId> { NKernel::CGroupId(2) }, contact->groupIds());

    // A contact without a group that gets a real one leaves the null group.
    account().onContactAdded("300", 1, {}, 0);
    EXPECT_EQ(QSet<NKernel::CGroupId> { NKernel::CGroupId(1) }, account().contact("300")->groupIds());
    EXPECT_EQ(QStringList { "Friends" }, groupCaptions(account().contact("300")));
}

TEST_F(ReaderContactListTest, ARemovedGroupTakesItsIdFromTheContactsStillListedUnderIt)
{
    loadList();
    // 200 is now under 1 and 2, while 100 is under 1 alone, which gives the removal of group 1 one
    // contact to drop and one to keep.
    account().onContactAdded("200", 1, {}, 0);
    Ptr<NKernel::CContact> const onlyThere = account().contact("100");
    Ptr<NKernel::CContact> const alsoElsewhere = account().contact("200");
    ReaderCookie const removed(*list.world.zylAccount);

    EXPECT_NO_THROW(account().onGroupRemoved(1, removed.cookie()));

    EXPECT_TRUE(removed.succeeded());
    EXPECT_FALSE(account().group(1));
    // 1 was its last id, so the contact leaves the list along with the group.
    EXPECT_FALSE(account().contact("100"));
    EXPECT_TRUE(onlyThere->groupIds().isEmpty());
    EXPECT_EQ(QSet<NKernel::CGroupId> { NKernel::CGroupId(2) }, alsoElsewhere->groupIds());
    EXPECT_EQ(QStringList { "Work" }, groupCaptions(alsoElsewhere));

    // Their next regrouping finds every id mapped.
    EXPECT_NO_THROW(account().onGroupUpdated(2, readerGroupRecord("Office"), 0));
    // The rename made the account regroup 200. Had id 1 stayed in its set, there would be no group
    // to map it to.
    EXPECT_EQ(QStringList { "Office" }, groupCaptions(alsoElsewhere));
}

TEST_F(ReaderContactListTest, StatusReportsReachContactsOutsideTheList)
{
    // Made by the factory but not reported by the server, so the account has an object for 555
    // that its list does not show.
    Ptr<NKernel::CContact> const outside
        = list.world.manager()._contactFactory()->_create(Uin(QStringLiteral("555")), list.account);

    // An empty uin matches no one and must be passed over quietly.
    EXPECT_NO_THROW(account().onContactStatusChanged("", ContactStatus::Online));
    account().onContactStatusChanged("555", ContactStatus::Away);

    EXPECT_FALSE(account().contact("555"));
    EXPECT_EQ(ContactStatus(ContactStatus::Away), outside->CPerson::status());
}

TEST(ReaderGuardTest, WhatTheKernelThrowsIsLoggedAndGoesNoFurther)
{
    // Empties the log, because the test counts the errors that its two guarded calls leave behind.
    logRecords().take();
    // The error is thrown as a pointer, so the guard must deal with that form too; the int result
    // falls back to 0.
    int const answer = NKernel::guardCallback(
        L"onTest", []() -> int { throw new notification::CError(NErrors::NAccount::connectionError, "main"); });
    EXPECT_EQ(0, answer);
    // A callback without a result, ended by a failed assertion; the second of the two error
    // records comes from here.
    EXPECT_NO_THROW(NKernel::guardCallback(L"onTest", [] { ZYL_ASSERT(false); }));

    std::vector<std::wstring> const errors = logRecords().take(mlog::LL_ERROR);
    ASSERT_EQ(2u, errors.size());
    EXPECT_NE(std::wstring::npos, errors.front().find(L"onTest"));
}

} // namespace
