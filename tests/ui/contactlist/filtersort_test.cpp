/*
 * Checks which entries the contact list shows and in what order, by filling a fake world with
 * contacts and groups and reading the resulting item tree back as captions, uins or links.
 * Contacts are added before the model is made, then a setting is changed and the outcome compared.
 * Where a change takes effect through the deferred pass, the test calls runDeferredPass() itself
 * instead of turning the event loop. Expectations without that call pin down what must already
 * hold when the setter returns.
 */
#include "ui/contactlist/fakes/friends_list_test.h"

#include "comparators.h"
#include "items/item.h"
#include "items/separatoritem.h"
#include "items/zylcontactitem.h"
#include "model.h"

#include <gtest/gtest.h>

namespace {

using NContactList::CItem;
using NContactList::CModel;

using FilterSortTest = FriendsListTest;

// Offline and Unknown both count as offline here, so two of the four contacts go. Unread messages
// keep an offline contact in the list, sorted after the one that is away.
TEST_F(FilterSortTest, HiddenOfflineContactsKeepThoseWithUnreadMessages)
{
    world.addZylContact(QStringLiteral("quiet"), ContactStatus::Offline, { friends });
    world.addZylContact(QStringLiteral("unknown"), ContactStatus::Unknown, { friends });
    CListZylContact* const unread = world.addZylContact(QStringLiteral("unread"), ContactStatus::Offline, { friends });
    unread->m_newMessages = true;
    world.addZylContact(QStringLiteral("away"), ContactStatus::Away, { friends });
    auto const model = shownModel();

    // No deferred pass follows, so the setter itself has to bring the visibility up to date.
    model->setOfflinesVisible(false);

    EXPECT_EQ(shownUnder(friendsItem(*model)), QStringList({ "away", "unread" }));
}

TEST_F(FilterSortTest, TheFilterMatchesCaptionsAndUinsWhateverTheCase)
{
    world.addZylContact(QStringLiteral("Иван"), ContactStatus::Online, { friends }, { "100" });
    world.addZylContact(QStringLiteral("Пётр"), ContactStatus::Online, { friends }, { "200", "12ab34" });
    world.addZylContact(QStringLiteral("Анна"), ContactStatus::Online, { friends }, { "300" });
    auto const model = shownModel();
    struct Case
    {
        char const* filter;
        QStringList shown;
    };
    // The cases share one model, so each filter starts from what the last one left: the empty
    // filter has to bring back the two contacts that "AB" hid. "AB" matches inside the second uin,
    // "12ab34", which shows that a contact's further uins are searched too.
    for (Case const& c : { Case { "ИВ", { "Иван" } }, Case { "AB", { "Пётр" } },
             Case { "", { "Анна", "Иван", "Пётр" } }, Case { "zz", {} } }) {
        SCOPED_TRACE(c.filter);
        model->setNameFilter(QString::fromUtf8(c.filter));
        model->runDeferredPass();
        EXPECT_EQ(shownUnder(friendsItem(*model)), c.shown);
    }
}

TEST_F(FilterSortTest, EmptyGroupsHideOnlyWhenAskedTo)
{
    world.addZylContact(QStringLiteral("Иван"), ContactStatus::Online, { friends });
    auto const model = shownModel();
    model->setNameFilter(QStringLiteral("zz"));
    model->runDeferredPass();
    // The filter has hidden the group's one contact, yet the group stays until empty groups are
    // switched off.
    EXPECT_TRUE(model->isGroupVisible(friendsItem(*model)));
    model->setEmptyGroupsVisible(false);
    EXPECT_FALSE(model->isGroupVisible(friendsItem(*model)));
}

TEST_F(FilterSortTest, ZylContactsSortByStatusThenCaptionAsCodeUnits)
{
    world.addZylContact(QStringLiteral("anna"), ContactStatus::Online, { friends });
    world.addZylContact(QStringLiteral("off"), ContactStatus::Offline, { friends });
    world.addZylContact(QStringLiteral("Борис"), ContactStatus::Online, { friends });
    world.addZylContact(QStringLiteral("chat"), ContactStatus::FreeForChat, { friends });
    world.addZylContact(QStringLiteral("Boris"), ContactStatus::Online, { friends });
    world.addZylContact(QStringLiteral("away"), ContactStatus::Away, { friends });
    auto const model = shownModel();

    // Status decides first, so "chat" leads and "off" ends. The three online captions compare by
    // code unit: "B" (U+0042), "a" (U+0061), "Б" (U+0411). A comparison that ignored case or
    // followed a locale would put "anna" before "Boris".
    EXPECT_EQ(shownUnder(friendsItem(*model)), QStringList({ "chat", "Boris", "anna", "Борис", "away", "off" }));
}

TEST_F(FilterSortTest, ProtocolContactsOfOneStatusSortByUinAsText)
{
    CListZylContact* const zylContact
        = world.addZylContact(QStringLiteral("Иван"), ContactStatus::Online, { friends }, { "9", "19", "200" });
    // Index 2 is the uin "200". Its status lifts it above the two online ones, although as text it
    // would stand between them.
    zylContact->m_contacts.at(2)->m_status = ContactStatus::FreeForChat;
    auto const model = shownModel();
    CItem* const item = model->item(Ptr<IZylContact>(zylContact));
    model->setExpanded(item, true);
    model->runDeferredPass();

    QStringList uins;
    for (CItem* const child : item->children())
        uins << dyn_cast<IContact>(child->link())->uin();
    // "19" precedes "9" because the characters "1" and "9" are compared; as numbers they would
    // stand the other way round.
    EXPECT_EQ(uins, QStringList({ "200", "19", "9" }));
}

TEST_F(FilterSortTest, UserGroupsSortByOrderAndTheOthersStayLast)
{
    CListGroup* const second = world.addGroup(QStringLiteral("second"));
    auto const model = world.makeModel();
    model->setOrder(Ptr<IZylContactGroup>(friends), 2.0);
    model->setOrder(Ptr<IZylContactGroup>(second), 1.0);
    // The lowest order of all, which would put this group first if orders counted for it; it must
    // still come after the user's groups.
    model->setOrder(Ptr<IZylContactGroup>(world.account->m_incoming), -5.0);
    model->setGroupsVisible(1);
    model->runDeferredPass();

    QStringList captions;
    for (CItem* const child : model->root()->children())
        captions << dyn_cast<IContactListItem>(child->link())->caption();
    EXPECT_EQ(captions,
        QStringList(
            { "second", "Друзья", world.account->m_incoming->m_caption, world.account->m_nullGroup->m_caption }));
}

TEST_F(FilterSortTest, ResortingNumbersGroupsByCaptionAndPlacesNewGroupsAtOnce)
{
    // Emptied so that the three groups added below get the numbers 0 to 2 with no other group
    // among them.
    world.account->m_groups.clear();
    Ptr<IZylContactGroup> const zeta(world.addGroup(QStringLiteral("Zeta")));
    Ptr<IZylContactGroup> const beta(world.addGroup(QStringLiteral("Бета")));
    Ptr<IZylContactGroup> const alpha(world.addGroup(QStringLiteral("alpha")));
    auto const model = world.makeModel();
    model->setGroupsVisible(1);

    model->sortGroups();

    // Code units again: "Z" (U+005A), "a" (U+0061), "Б" (U+0411).
    EXPECT_EQ(model->order(zeta), 0.0);
    EXPECT_EQ(model->order(alpha), 1.0);
    EXPECT_EQ(model->order(beta), 2.0);
    Ptr<IZylContactGroup> const middle(world.addGroup(QStringLiteral("b")));
    model->registerGroup(middle);
    QList<CItem*> const top = model->root()->children();
    // Four user groups plus the incoming and null groups; an assertion, since the indexes below
    // rely on the size.
    ASSERT_EQ(top.size(), 6);
    EXPECT_EQ(top.at(2)->link(), Ptr<ISmartObject>(middle));
    // "b" sorts between "alpha" and "Бета", so it takes position 2 and the number "Бета" held
    // until now, with no pass run.
    EXPECT_EQ(model->order(middle), 2.0);
    EXPECT_EQ(top.at(4)->link(), Ptr<ISmartObject>(Ptr<IZylContactGroup>(world.account->m_incoming)));
    EXPECT_EQ(top.at(5)->link(), Ptr<ISmartObject>(Ptr<IZylContactGroup>(world.account->m_nullGroup)));
}

TEST_F(FilterSortTest, HiddenGroupsKeepTheSeparatorsInPlaceWhileTheirContactsSort)
{
    // Added in reverse, so that insertion order cannot pass for sorted order.
    world.addZylContact(QStringLiteral("b"), ContactStatus::Online, { friends });
    world.addZylContact(QStringLiteral("a"), ContactStatus::Online, { friends });
    auto const model = world.makeModel();
    model->setGroupsVisible(0);
    model->resortTree();
    model->runDeferredPass();

    QList<CItem*> const top = model->root()->children();
    ASSERT_EQ(top.size(), 3);
    EXPECT_EQ(top.at(0), model->onlineSeparator());
    EXPECT_EQ(top.at(1), model->offlineSeparator());
    QStringList captions;
    // With groups hidden, the contacts hang directly under the separator of their status.
    for (CItem* const child : model->onlineSeparator()->children())
        captions << dyn_cast<IContactListItem>(child->link())->caption();
    EXPECT_EQ(captions, QStringList({ "a", "b" }));
}

TEST_F(FilterSortTest, EachPassReadsTheKernelAfresh)
{
    CListZylContact* const ivan = world.addZylContact(QStringLiteral("Иван"), ContactStatus::Online, { friends });
    auto const model = shownModel();
    CItem* const item = model->item(Ptr<IZylContact>(ivan));
    model->setNameFilter(QStringLiteral("ив"));
    model->runDeferredPass();
    ASSERT_TRUE(item->isVisible());

    // The caption changes without a signal, so the model can learn of it only by reading the
    // contact again. The refresh has to be requested before the pass is run.
    ivan->m_caption = QStringLiteral("Пётр");
    model->deferredRefresh();
    model->runDeferredPass();
    EXPECT_FALSE(item->isVisible());
    model->setEmptyGroupsVisible(false);
    EXPECT_FALSE(model->isGroupVisible(friendsItem(*model)));
}

} // namespace
