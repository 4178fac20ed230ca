/*
 * Moves a contact list model between its two layouts and checks where the entries end up: with
 * groups hidden, contacts stand under an online or an offline separator, and with groups shown,
 * under the groups they belong to. A test first fills the fixture's world with groups and contacts
 * and then makes the model from it. It switches the mode and reads the tree back through the item
 * lookups or through placeOf(). Changes announced later through the world's notifiers reach the
 * model when the queued signals are processed.
 */
#include "ui/contactlist/fakes/contactlist_world.h"

#include "items/groupitem.h"
#include "items/item.h"
#include "items/separatoritem.h"
#include "model.h"

#include <gtest/gtest.h>

namespace {

using NContactList::CItem;
using NContactList::CModel;
using NContactList::CSeparatorItem;

class GroupsModeTest : public testing::Test
{
protected:
    GroupsModeTest()
        : friends(world.addGroup(QStringLiteral("Друзья")))
        , work(world.addGroup(QStringLiteral("Работа")))
        , family(world.addGroup(QStringLiteral("Семья")))
    {
    }

    // Answers with the caption of the parent under which the contact stands. With no entry or
    // several it returns a text such as "2 items", so a failed comparison shows the count instead
    // of a wrong place.
    static QString placeOf(CModel const& a_model, CListZylContact* a_zylContact)
    {
        QList<CItem*> const items = a_model.items(Ptr<IZylContact>(a_zylContact));
        if (items.size() != 1)
            return QStringLiteral("%1 items").arg(items.size());
        CItem* const parent = items.first()->parent();
        // A separator gives its own caption; another parent is asked through the object it links
        // to, which has to be a contact list item, as the cast is not checked.
        if (auto const* const separator = qobject_cast<CSeparatorItem*>(parent))
            return separator->caption();
        return dyn_cast<IContactListItem>(parent->link())->caption();
    }

    // Makes an online contact that sits in the incoming group and has its in-list flag cleared.
    // Call it before making the model, so that the model meets the contact with the flag already
    // cleared.
    CListZylContact* stranger()
    {
        CListZylContact* const zylContact
            = world.addZylContact(QStringLiteral("Чужой"), ContactStatus::Online, { world.account->m_incoming });
        zylContact->m_inList = false;
        return zylContact;
    }

    // Has to stay above the group pointers: members are initialised in order of declaration, and
    // the groups are made by calls on the world.
    CContactListWorld world;
    CListGroup* friends;
    CListGroup* work;
    CListGroup* family;
};

TEST_F(GroupsModeTest, HiddenGroupsPutAContactOfThreeGroupsUnderTheSeparatorOfItsStatus)
{
    struct Case
    {
        int status;
        char const* separator;
    };
    // The border lies between 1 and 2: statuses 0 and 1 go to the offline separator, while 2, 5
    // and 8 go to the online one.
    for (Case const& c : { Case { 0, "Не в сети" }, Case { 1, "Не в сети" }, Case { 2, "В сети" }, Case { 5, "В сети" },
             Case { 8, "В сети" } }) {
        SCOPED_TRACE(c.status);
        CListZylContact* const zylContact
            = world.addZylContact(QStringLiteral("c%1").arg(c.status), c.status, { friends, work, family });
        // Hidden mode is reached both straight from a fresh model and by way of the grouped tree,
        // where the contact has three entries; both ways must leave one.
        for (bool const shownFirst : { true, false }) {
            auto const model = world.makeModel();
            if (shownFirst)
                model->setGroupsVisible(1);
            model->setGroupsVisible(0);
            EXPECT_EQ(placeOf(*model, zylContact), QString::fromUtf8(c.separator));
        }
    }
}

TEST_F(GroupsModeTest, AContactNotInTheListStandsUnderTheIncomingGroupAfterEverySwitch)
{
    CListZylContact* const zylContact = stranger();
    auto const model = world.makeModel();
    model->setGroupsVisible(0);
    EXPECT_EQ(placeOf(*model, zylContact), world.account->m_incoming->m_caption) << "the very first switch";
    model->setGroupsVisible(1);
    model->setGroupsVisible(0);
    EXPECT_EQ(placeOf(*model, zylContact), world.account->m_incoming->m_caption);

    // A report that the account's children changed makes no difference to where the contact
    // stands.
    CContactListWorld::childrenChanged(world.account.get());
    CContactListWorld::processQueuedSignals();
    EXPECT_EQ(placeOf(*model, zylContact), world.account->m_incoming->m_caption);
}

TEST_F(GroupsModeTest, HiddenGroupsShowTheSeparatorsAndTheIncomingGroupInThatOrder)
{
    auto const model = world.makeModel();
    model->setGroupsVisible(0);
    QList<CItem*> const top = model->root()->children();
    // The fixture's three groups are absent here: the three entries are two separators and the
    // incoming group.
    ASSERT_EQ(top.size(), 3);
    EXPECT_EQ(top.at(0), model->onlineSeparator());
    EXPECT_EQ(top.at(1), model->offlineSeparator());
    EXPECT_EQ(top.at(2), model->item(Ptr<IZylContactGroup>(world.account->m_incoming)));
}

TEST_F(GroupsModeTest, HidingOfflineContactsHidesTheOfflineSeparatorAndEveryOfflineContact)
{
    CListZylContact* const online = world.addZylContact(QStringLiteral("on"), ContactStatus::Online, { friends });
    CListZylContact* const offline = world.addZylContact(QStringLiteral("off"), ContactStatus::Offline, { friends });
    auto const model = world.makeModel();
    model->setGroupsVisible(0);
    // Both separators are opened first, so that a contact found hidden later is hidden by the
    // offline switch and not by a closed parent.
    model->setExpanded(model->offlineSeparator(), true);
    model->setExpanded(model->onlineSeparator(), true);
    ASSERT_TRUE(model->item(Ptr<IZylContact>(offline))->isVisible());

    model->setOfflinesVisible(false);

    EXPECT_FALSE(model->offlineSeparator()->isVisible());
    EXPECT_FALSE(model->item(Ptr<IZylContact>(offline))->isVisible());
    EXPECT_TRUE(model->item(Ptr<IZylContact>(online))->isVisible());
}

TEST_F(GroupsModeTest, ShowingTheGroupsAgainPutsAContactUnderEachOfItsGroups)
{
    CListZylContact* const zylContact
        = world.addZylContact(QStringLiteral("Иван"), ContactStatus::Away, { friends, work });
    auto const model = world.makeModel();
    model->setGroupsVisible(1);
    model->setGroupsVisible(0);
    model->setGroupsVisible(1);

    QList<CItem*> const items = model->items(Ptr<IZylContact>(zylContact));
    ASSERT_EQ(items.size(), 2);
    // The entries come back in the order of the contact's groups, friends before work.
    EXPECT_EQ(items.at(0)->parent(), model->item(Ptr<IZylContactGroup>(friends)));
    EXPECT_EQ(items.at(1)->parent(), model->item(Ptr<IZylContactGroup>(work)));
    EXPECT_EQ(model->onlineSeparator(), nullptr);
    EXPECT_EQ(model->offlineSeparator(), nullptr);
}

TEST_F(GroupsModeTest, ARepeatedModeFilterOrFlagChangesNothing)
{
    world.addZylContact(QStringLiteral("Иван"), ContactStatus::Away, { friends, work });
    auto const model = world.makeModel();
    model->setGroupsVisible(0);
    model->setNameFilter(QStringLiteral("и"));
    // Runs the work that the mode and the filter left pending, so that the counters copied below
    // are settled.
    model->runDeferredPass();
    QList<CItem*> const top = model->root()->children();
    CModel::FrameCalls const before = model->frameCalls();

    model->setGroupsVisible(0);
    model->setNameFilter(QStringLiteral("и"));
    // These three values were not set earlier in the test, so it also relies on them being the
    // model's initial ones.
    model->setOfflinesVisible(true);
    model->setEmptyGroupsVisible(true);
    model->setSortingByNameEnabled(false);

    EXPECT_EQ(model->root()->children(), top);
    EXPECT_EQ(model->frameCalls().deferredRefresh, before.deferredRefresh);
    EXPECT_EQ(model->frameCalls().arrange, before.arrange);
}

TEST_F(GroupsModeTest, AContactWhoseGroupHasNoItemIsLeftOutInsteadOfFailing)
{
    CListGroup* const hidden = world.addGroup(QStringLiteral("hidden"));
    // The contacts below still name this group, but the account no longer lists it, so no entry is
    // made for it.
    world.account->m_groups.removeAll(hidden);
    CListZylContact* const lonely = world.addZylContact(QStringLiteral("lonely"), ContactStatus::Online, { hidden });
    CListZylContact* const split
        = world.addZylContact(QStringLiteral("split"), ContactStatus::Online, { friends, hidden });
    auto const model = world.makeModel();

    model->setGroupsVisible(1);

    EXPECT_FALSE(model->isRegistered(Ptr<IZylContact>(lonely)));
    // Two groups less the one without an entry leave one place, under friends.
    EXPECT_EQ(model->items(Ptr<IZylContact>(split)).size(), 1);
}

TEST_F(GroupsModeTest, RebuildingKeepsTheTreeOfTheCurrentMode)
{
    CListZylContact* const zylContact = world.addZylContact(QStringLiteral("Иван"), ContactStatus::Online, { friends });
    CListZylContact* const other = stranger();
    auto const model = world.makeModel();
    model->setGroupsVisible(0);

    model->setSortingByNameEnabled(true);

    EXPECT_EQ(placeOf(*model, zylContact), QStringLiteral("В сети"));
    EXPECT_EQ(placeOf(*model, other), world.account->m_incoming->m_caption);
    model->setOfflinesVisible(false);
    EXPECT_FALSE(model->offlineSeparator()->isVisible());

    model->setGroupsVisible(1);
    model->setSortingByNameEnabled(false);
    EXPECT_EQ(placeOf(*model, zylContact), QStringLiteral("Друзья"));
    // Three of the five are the fixture's groups; the separators do not exist in this mode.
    EXPECT_EQ(model->root()->children().size(), 5);
}

} // namespace
