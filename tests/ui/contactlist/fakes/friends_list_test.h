#pragma once

#include "contactlist_world.h"
#include "items/item.h"
#include "model.h"
#include <zyl/kernel/icontactlistitem.h>

#include <gtest/gtest.h>

#include <QStringList>

#include <memory>

// A list world with the group "Друзья", and the models of it that show the
// groups.
class FriendsListTest : public testing::Test
{
protected:
    FriendsListTest()
        : friends(world.addGroup(QStringLiteral("Друзья")))
    {
    }

    // A model with groups shown and the friends expanded, laid out.
    std::unique_ptr<NContactList::CModel> shownModel()
    {
        auto model = world.makeGroupsModel(friends);
        model->runDeferredPass();
        return model;
    }

    // The captions of a_parent's visible entries, in order.
    QStringList shownUnder(NContactList::CItem* a_parent) const
    {
        QStringList captions;
        for (NContactList::CItem* const child : a_parent->children()) {
            if (child->isVisible())
                captions << dyn_cast<IContactListItem>(child->link())->caption();
        }
        return captions;
    }

    NContactList::CItem* friendsItem(NContactList::CModel const& a_model) const
    {
        return a_model.item(Ptr<IZylContactGroup>(friends));
    }

    CContactListWorld world;
    CListGroup* friends;
};
