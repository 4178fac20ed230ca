/*
 * Checks how the model maps account objects to tree items: a contact gets one item under each of
 * its groups, and removing items or clearing the tree keeps the map and the tree in step. The
 * tests add groups and contacts to a fake world and build a model from it; showing the groups
 * fills the tree. They then call the model directly or send the world's change signals, which are
 * queued and have to be processed before the result is looked at.
 */
#include "ui/contactlist/fakes/contactlist_world.h"

#include "items/groupitem.h"
#include "items/item.h"
#include "items/zylcontactitem.h"
#include "model.h"
#include "support/assertion.h"
#include "support/qt_printers.h"
#include "treewalk.h"

#include <gtest/gtest.h>

namespace {

using NContactList::CGroupItem;
using NContactList::CItem;
using NContactList::CModel;

class RegistryTest : public testing::Test
{
protected:
    RegistryTest()
        : friends(world.addGroup(QStringLiteral("Друзья")))
        , work(world.addGroup(QStringLiteral("Работа")))
        , family(world.addGroup(QStringLiteral("Семья")))
    {
    }

    QStringList topCaptions(CModel const& a_model) const
    {
        QStringList captions;
        for (CItem* const child : a_model.root()->children())
            captions << dyn_cast<IContactListItem>(child->link())->caption();
        return captions;
    }

    // Declared before the group pointers, which the constructor initialises by calling into it.
    CContactListWorld world;
    CListGroup* friends;
    CListGroup* work;
    CListGroup* family;
};

TEST_F(RegistryTest, ShowingGroupsBuildsOneItemPerGroupAndOnePerGroupOfAZylContact)
{
    CListZylContact* const ivan
        = world.addZylContact(QStringLiteral("Иван"), ContactStatus::Online, { friends, work, family });
    auto const model = world.makeModel();
    EXPECT_EQ(model->root()->children().size(), 0);

    model->setGroupsVisible(1);

    // Beside the three user groups the account brings two of its own, the incoming one and the
    // null group, which close the list.
    EXPECT_EQ(topCaptions(*model),
        QStringList({ "Друзья", "Работа", "Семья", world.account->m_incoming->m_caption,
            world.account->m_nullGroup->m_caption }));
    QList<CItem*> const items = model->items(Ptr<IZylContact>(ivan));
    ASSERT_EQ(items.size(), 3);
    // The items come in the order of the contact's groups: friends first, family third.
    EXPECT_EQ(items.at(0)->parent(), model->item(Ptr<IZylContactGroup>(friends)));
    EXPECT_EQ(items.at(2)->parent(), model->item(Ptr<IZylContactGroup>(family)));
}

TEST_F(RegistryTest, UnregisteringUnderOneParentRemovesOnlyThatItem)
{
    Ptr<IZylContact> const ivan
        = world.addZylContact(QStringLiteral("Иван"), ContactStatus::Online, { friends, work, family });
    auto const model = world.makeModel();
    model->setGroupsVisible(1);
    CItem* const workItem = model->item(Ptr<IZylContactGroup>(work));

    model->unregZylContact(ivan, workItem);
    EXPECT_EQ(model->items(ivan).size(), 2);
    EXPECT_FALSE(model->isRegistered(ivan, workItem));
    EXPECT_TRUE(workItem->children().isEmpty());

    // Without a parent the call removes the items that remain, here those under friends and
    // family.
    model->unregZylContact(ivan);
    EXPECT_FALSE(model->isRegistered(ivan));
}

TEST_F(RegistryTest, UnregisteringTheFirstItemLeavesTheOthersInTheirOrderWithTheNextAsTheFirst)
{
    Ptr<IZylContact> const ivan
        = world.addZylContact(QStringLiteral("Иван"), ContactStatus::Online, { friends, work, family });
    auto const model = world.makeModel();
    model->setGroupsVisible(1);
    CItem* const friendsItem = model->item(Ptr<IZylContactGroup>(friends));
    CItem* const workItem = model->item(Ptr<IZylContactGroup>(work));
    CItem* const familyItem = model->item(Ptr<IZylContactGroup>(family));

    model->unregZylContact(ivan, friendsItem);
    ASSERT_EQ(model->items(ivan).size(), 2);
    // item() gives the first of the items, so with friends gone it moves on to the one under work.
    EXPECT_EQ(model->item(ivan)->parent(), workItem);
    EXPECT_EQ(model->items(ivan).at(1)->parent(), familyItem);
    EXPECT_TRUE(model->isRegistered(ivan, familyItem));

    model->unregZylContact(ivan, workItem);
    EXPECT_EQ(model->items(ivan), QList<CItem*>({ familyItem->children().first() }));
    EXPECT_EQ(model->item(ivan)->parent(), familyItem);
}

TEST_F(RegistryTest, RegisteringAgainUnderTheSameParentCreatesNothingAndAsksForNoRefresh)
{
    Ptr<IZylContact> const ivan = world.addZylContact(QStringLiteral("Иван"), ContactStatus::Online, { friends });
    auto const model = world.makeModel();
    model->setGroupsVisible(1);
    CItem* const friendsItem = model->item(Ptr<IZylContactGroup>(friends));
    // Both counters are read after the tree is built, so a later difference can come only from the
    // two repeated registrations.
    int const refreshes = model->frameCalls().deferredRefresh;
    int const objects = model->registeredObjectsCount();

    model->registerZylContact(ivan, friendsItem);
    model->registerGroup(Ptr<IZylContactGroup>(friends));

    EXPECT_EQ(model->frameCalls().deferredRefresh, refreshes);
    EXPECT_EQ(model->registeredObjectsCount(), objects);
    EXPECT_EQ(friendsItem->children().size(), 1);
}

TEST_F(RegistryTest, ClearingTheTreeLeavesOnlyTheRootAndDeletingTheModelEveryItem)
{
    world.addZylContact(QStringLiteral("Иван"), ContactStatus::Online, { friends, work });
    auto model = world.makeModel();
    model->setGroupsVisible(1);
    model->clearTree();
    EXPECT_EQ(model->registeredObjectsCount(), 1) << "the root, under the account";
    EXPECT_TRUE(world.scene.items().isEmpty());

    model->setGroupsVisible(0);
    model->setGroupsVisible(1);
    int alive = 0;
    NContactList::for_each_in_tree(
        model->root(),
        [&](CItem* a_item) {
            ++alive;
            // The handler writes to alive, which is declared after model and would be gone first
            // at the end of the scope; model.reset() below makes the handlers run while it still
            // exists.
            QObject::connect(a_item, &QObject::destroyed, [&] { --alive; });
        },
        65535);
    // One root, five groups (three of the user, the incoming and the null one) and two items for
    // the contact in two groups: 8.
    EXPECT_EQ(alive, 1 + 5 + 2);
    model.reset();
    EXPECT_EQ(alive, 0);
    EXPECT_TRUE(world.scene.items().isEmpty());
}

TEST_F(RegistryTest, GroupsLeavingTheListAndContactsLeavingAGroupLoseTheirItems)
{
    CListZylContact* const fake = world.addZylContact(QStringLiteral("Иван"), ContactStatus::Online, { friends, work });
    Ptr<IZylContact> const ivan(fake);
    auto const model = world.makeModel();
    model->setGroupsVisible(1);

    work->m_inList = false;
    world.account->m_groups.removeAll(work);
    CContactListWorld::childrenChanged(world.account.get());
    // With the work group gone the contact has only its item under friends left, so leaving that
    // group too must end its registration.
    world.leaveGroup(fake, friends);
    CContactListWorld::childrenChanged(friends);
    CContactListWorld::processQueuedSignals();

    EXPECT_FALSE(model->isRegistered(Ptr<IZylContactGroup>(work)));
    EXPECT_FALSE(model->isRegistered(ivan));
}

TEST_F(RegistryTest, NewGroupsTakeTheirOrderFromTheLastUserGroupBeforeTheIncomingOne)
{
    auto const model = world.makeModel();
    Ptr<IZylContactGroup> const lone(world.addGroup(QStringLiteral("lone")));
    model->registerGroup(lone);
    EXPECT_EQ(model->order(lone), 0.0) << "an empty root";
    // Taken out again, so that the group with order 2 is the only user group when the next one is
    // numbered.
    model->unregGroup(lone);

    Ptr<IZylContactGroup> const two(world.addGroup(QStringLiteral("two")));
    model->setOrder(two, 2.0);
    model->registerGroup(two);
    model->registerGroup(Ptr<IZylContactGroup>(world.account->m_incoming));
    ASSERT_EQ(topCaptions(*model), QStringList({ "two", world.account->m_incoming->m_caption }));
    Ptr<IZylContactGroup> const next(world.addGroup(QStringLiteral("next")));
    model->registerGroup(next);
    // One more than the 2 of the last user group; the incoming group stands last in the list but
    // is passed over.
    EXPECT_EQ(model->order(next), 3.0);

    Ptr<IZylContactGroup> const never(world.addGroup(QStringLiteral("never")));
    EXPECT_FALSE(model->hasOrder(never));
    // An object without an order reads as 0, the same as the first group of an empty root, so
    // hasOrder() is what tells them apart.
    EXPECT_EQ(model->order(never), 0.0);
}

// The account's groups come in no stable order; those without an order of
// their own get theirs by caption, so the list is the same at every start.
TEST(GroupOrderTest, GroupsWithoutAnOrderAreNumberedByCaptionWhateverOrderTheAccountGivesThem)
{
    CContactListWorld world;
    // Added in the reverse of caption order, so a list kept in order of arrival would fail; the
    // fixture could not show this, since it adds its groups in caption order already.
    for (char const* caption : { "Семья", "Работа", "Друзья" })
        world.addGroup(QString::fromUtf8(caption));
    auto const model = world.makeModel();
    model->setGroupsVisible(1);
    QStringList captions;
    for (CItem* const child : model->root()->children())
        captions << dyn_cast<IContactListItem>(child->link())->caption();
    EXPECT_EQ(captions.mid(0, 3), QStringList({ "Друзья", "Работа", "Семья" }));
}

TEST_F(RegistryTest, AskingForTheItemsOfAnObjectNotRegisteredIsAnAssertionFailure)
{
    auto const model = world.makeModel();
    Ptr<IZylContactGroup> const stranger(world.addGroup(QStringLiteral("stranger")));
    ASSERT_FALSE(model->isRegistered(stranger));
    // A backward search from position 0 can match only at the very start, so the result is 0 when
    // the message begins with this text and npos otherwise.
    EXPECT_EQ(failedAssertion([&] { model->item(stranger); }).rfind("assert \"false\"", 0), 0u);
    EXPECT_EQ(failedAssertion([&] { model->items(stranger); }).rfind("assert \"false\"", 0), 0u);
}

TEST_F(RegistryTest, TreeWalkVisitsPreOrderDownToTheDepth)
{
    world.addZylContact(QStringLiteral("Иван"), ContactStatus::Online, { friends });
    auto const model = world.makeModel();
    model->setGroupsVisible(1);
    struct Case
    {
        int depth;
        int visits;
    };
    // Depth counts levels below the root: -1 visits nothing, 0 the root alone, 1 adds the five
    // groups for 6, and 2 adds the one contact for 7.
    for (Case const& c : { Case { -1, 0 }, Case { 0, 1 }, Case { 1, 6 }, Case { 2, 7 } }) {
        SCOPED_TRACE(c.depth);
        int visits = 0;
        NContactList::for_each_in_tree(
            model->root(), [&](CItem*) { ++visits; }, c.depth);
        EXPECT_EQ(visits, c.visits);
    }
}

} // namespace
