/*
 * Pins the order and number of signals a Zyl contact sends when one of its members changes. Each
 * case builds a fresh Zyl contact over three members, applies one change to the second member and
 * compares the recorded letters with an expected string. The harder cases change the membership
 * from a receiver, in the middle of the first signal, so they run the Zyl contact's code again
 * while it is still telling the outer change. Any extra, lost or reordered signal therefore shows
 * up as a different string.
 */
#include "core/kernel/fakes/contact_list.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <functional>

namespace {

using GroupSet = QSet<Ptr<NKernel::CZylContactGroup>>;

// A Zyl contact over members of three accounts, in Work, Home and Work,
// whose own signals are written in order: "p" for updateProperties(), "c"
// for updateChildren().
class ThreeAccountsZylContact
{
public:
    // Adds two accounts to the one the world already has, builds one member on each and merges
    // them. The recorders are connected last, so the signals of the merge itself are not in told.
    ThreeAccountsZylContact()
    {
        for (QString const& uin : { QStringLiteral("2"), QStringLiteral("3") }) {
            Ptr<NKernel::CAccount> const account = list.world.account(uin);
            account->init(nullptr);
            list.world.zylAccount->attachAccount(account);
            accounts.push_back(account);
        }
        first = member(accounts[0], QStringLiteral("5"), { work });
        second = member(accounts[1], QStringLiteral("6"), { home });
        third = member(accounts[2], QStringLiteral("7"), { work });
        merged = list.merged({ first, second, third });
        QObject::connect(merged.get(), &NKernel::CZylContact::updateProperties, [this] { told << "p"; });
        QObject::connect(merged.get(), &NKernel::CZylContact::updateChildren, [this] { told << "c"; });
    }

    Ptr<NKernel::CContact> member(
        Ptr<NKernel::CAccount> const& a_account, QString const& a_uin, GroupSet const& a_groups)
    {
        // Made through the contact factory but not yet part of any merged contact; the groups are
        // set first, so that a later merge finds them in place.
        Ptr<NKernel::CContact> const made = list.world.manager()._contactFactory()->_create(Uin(a_uin), a_account);
        made->setGroups(a_groups);
        return made;
    }

    // Runs a_inside once, at the Zyl contact's first updateProperties()
    // from now on.
    void onFirstTold(std::function<void()> a_inside)
    {
        // The flag is shared because the functor may be copied, and it must be one flag for all
        // copies.
        auto const armed = std::make_shared<bool>(true);
        QObject::connect(merged.get(), &NKernel::CZylContact::updateProperties, [armed, a_inside] {
            if (*armed) {
                *armed = false;
                a_inside();
            }
        });
    }

    // Must stay the first field: accounts and the three groups are initialised from it, and fields
    // are initialised in the order of their declaration.
    ContactListWorld list;
    std::vector<Ptr<NKernel::CAccount>> accounts { list.account };
    Ptr<NKernel::CZylContactGroup> work = list.group(QStringLiteral("Work"));
    Ptr<NKernel::CZylContactGroup> home = list.group(QStringLiteral("Home"));
    Ptr<NKernel::CZylContactGroup> other = list.group(QStringLiteral("Other"));
    Ptr<NKernel::CContact> first;
    Ptr<NKernel::CContact> second;
    Ptr<NKernel::CContact> third;
    Ptr<NKernel::CZylContact> merged;
    QStringList told;
};

struct MemberChangeCase
{
    // Shown in the trace of a failure, so that the failing row can be told from the others.
    char const* name;
    std::function<void(ThreeAccountsZylContact&)> change;
    char const* told;
};

void expectToldInOrder(std::vector<MemberChangeCase> const& a_cases)
{
    for (MemberChangeCase const& item : a_cases) {
        SCOPED_TRACE(item.name);
        // A new world for each case, so that neither groups nor recorded signals carry over from
        // the row before.
        ThreeAccountsZylContact contact;
        item.change(contact);
        EXPECT_EQ(contact.told.join(' ').toStdString(), item.told);
    }
}

// Each change of a member comes from its Zyl contact after the groups it
// derives again: the groups' own changes, the end of the pass, the member's.
TEST(ZylContactMemberChangeTest, AMemberChangeIsToldAfterTheGroupsItChanges)
{
    expectToldInOrder({
        { "presence",
            [](ThreeAccountsZylContact& a_contact) {
                // No group changes here, so there are just two signals: one at the end of the
                // group pass and one for the member. The next two rows each change the merged set
                // by one group, Home lost or Other gained, which adds a third "p" in front.
                a_contact.second->updateProtocolStatus(ContactStatus(ContactStatus::Online));
            },
            "p p" },
        { "out of the group only it was in",
            [](ThreeAccountsZylContact& a_contact) { a_contact.second->setGroups({ a_contact.work }); }, "p p p" },
        { "into a group new to the Zyl contact",
            [](ThreeAccountsZylContact& a_contact) {
                a_contact.second->setGroups({ a_contact.home, a_contact.other });
            },
            "p p p" },
    });
}

// A member that leaves inside its own change: its Zyl contact no longer
// tells the change as its own once the member has gone, nor a member that
// joined inside it.
TEST(ZylContactMemberChangeTest, AMemberLeavingInsideItsChangeIsNotToldAgainAfterItLeft)
{
    auto const presence = [](ThreeAccountsZylContact& a_contact) {
        a_contact.second->updateProtocolStatus(ContactStatus(ContactStatus::Online));
    };
    expectToldInOrder({
        { "detached by a receiver",
            [presence](ThreeAccountsZylContact& a_contact) {
                // The detach runs inside the first "p". The string ends with "c": after the member
                // has gone, the outer change adds no "p" of its own.
                a_contact.onFirstTold([&a_contact] { a_contact.merged->detachContact(a_contact.second, true); });
                presence(a_contact);
            },
            "p p p p c" },
        { "moved into another Zyl contact by a receiver",
            [presence](ThreeAccountsZylContact& a_contact) {
                // The target is built before the receiver is armed, so only the move itself
                // happens inside the signal. Its member "8" belongs to the same account as the
                // second member.
                Ptr<NKernel::CZylContact> const target
                    = a_contact.list.merged({ a_contact.member(a_contact.accounts[1], QStringLiteral("8"), {}) });
                a_contact.onFirstTold([&a_contact, target] {
                    a_contact.list.world.manager()._contactFactory()->_attache(a_contact.second, target);
                });
                presence(a_contact);
            },
            "p p p p c" },
        { "attached again by a receiver",
            [presence](ThreeAccountsZylContact& a_contact) {
                // The first five letters equal those of the detach row, for the member leaves
                // first; "p p p c" then comes from its joining again. The interrupted change adds
                // nothing after that, even though the member is back.
                a_contact.onFirstTold([&a_contact] {
                    a_contact.list.world.manager()._contactFactory()->_attache(a_contact.second, a_contact.merged);
                });
                presence(a_contact);
            },
            "p p p p c p p p c" },
        { "soft-removed as it leaves its last group",
            [](ThreeAccountsZylContact& a_contact) { a_contact.second->setGroups({}); }, "p p p c p" },
        { "unread, soft-removed into a new Zyl contact",
            [](ThreeAccountsZylContact& a_contact) {
                a_contact.second->setHasNotReadedMessages(true);
                // Marking the messages unread may send signals too, so the record is emptied to
                // leave only those of the removal. The expected string is the same as for a member
                // without unread messages.
                a_contact.told.clear();
                a_contact.second->setGroups({});
            },
            "p p p c p" },
    });
}

} // namespace
