/*
 * Carries out group commands on the item menuGroupItem() returns. A group's place comes from a
 * floating-point order value, so a move rewrites only the moved group's value, to a number beyond
 * one end of the list or midway between two neighbours. Each path that writes one clears
 * m_groupsSorted first and calls refresh() after it. Single steps count visible groups only and
 * fall back to the move to top or bottom when no second visible neighbour is left.
 */
#include "model.h"

#include "commanderrors.h"
#include "graphicsitems/contactlistgraphicsitem.h"
#include "items/groupitem.h"
#include "kernellists.h"
#include "menutexts.h"
#include "treewalk.h"

#include <zyl/application/izylapplication.h>
#include <zyl/settings/isettingsplugin.h>
#include <zyl/settings/settingnames.h>

// The group commands of the context menu: moving groups by their order
// values, creating, renaming, deleting, collapsing and expanding them.

namespace NContactList {

bool CModel::isGroupFirst(CGroupItem* a_item) const
{
    QList<CItem*> const& children = m_root->children();
    return !children.isEmpty() && children.first() == a_item;
}

// The last top-level child is never counted as a movable group, so the last group stands at size -
// 2: index 3 of 5 children. moveGroupDown() relies on the same layout.
bool CModel::isGroupLast(CGroupItem* a_item) const
{
    QList<CItem*> const& children = m_root->children();
    return children.size() >= 3 && children.at(children.size() - 2) == a_item;
}

// The search includes a_index itself. An index outside the list gives -1, so callers may pass
// index + 1 or above - 1 unchecked.
int CModel::findDownFirstVisibleGroup(int a_index) const
{
    QList<CItem*> const& children = m_root->children();
    if (a_index < 0 || a_index >= children.size())
        return -1;
    for (int i = a_index; i < children.size(); ++i) {
        if (isGroupVisible(children.at(i)))
            return i;
    }
    return -1;
}

int CModel::findUpFirstVisibleGroup(int a_index) const
{
    QList<CItem*> const& children = m_root->children();
    if (a_index < 0 || a_index >= children.size())
        return -1;
    for (int i = a_index; i >= 0; --i) {
        if (isGroupVisible(children.at(i)))
            return i;
    }
    return -1;
}

// Both indices must be valid, as they are not checked here. Orders 2.0 and 3.0 give 2.5; which
// neighbour comes first does not matter.
void CModel::setGroupOrderBetween(Ptr<IZylContactGroup> const& a_group, int a_first, int a_second)
{
    QList<CItem*> const& children = m_root->children();
    double first = order(children.at(a_first)->link());
    double second = order(children.at(a_second)->link());
    // Equal orders leave no value between them, so the orders are corrected and read again before
    // the midpoint is taken.
    if (first == second) {
        correctGroupsOrders();
        first = order(children.at(a_first)->link());
        second = order(children.at(a_second)->link());
    }
    setOrder(a_group, (first + second) * 0.5);
}

void CModel::moveGroupToTop()
{
    CGroupItem* const item = menuGroupItem();
    if (!item || !isRegistered(item->group()))
        return;
    if (!isGroupFirst(item)) {
        m_groupsSorted = false;
        setOrder(item->group(), order(m_root->children().first()->link()) - 1.0);
    }
    refresh();
}

void CModel::moveGroupToBottom()
{
    CGroupItem* const item = menuGroupItem();
    if (!item || !isRegistered(item->group()))
        return;
    QList<CItem*> const& children = m_root->children();
    // Hidden groups count too, so the result lies below them as well: orders 1, 4 and 7 give 8.
    double highest = order(children.first()->link());
    for (CItem* const child : children) {
        if (auto const* const groupItem = qobject_cast<CGroupItem*>(child))
            highest = qMax(highest, order(groupItem->group()));
    }
    m_groupsSorted = false;
    setOrder(item->group(), highest + 1.0);
    refresh();
}

void CModel::moveGroupUp()
{
    CGroupItem* const item = menuGroupItem();
    if (!item || !isRegistered(item->group()))
        return;
    int const index = m_root->children().indexOf(item);
    // Covers both the group that is already first and one not found, where indexOf() gives -1.
    if (index <= 0)
        return;
    if (index == 1) {
        moveGroupToTop();
        return;
    }
    m_groupsSorted = false;
    int const above = findUpFirstVisibleGroup(index - 1);
    if (above == -1)
        return;
    // The group has to land between the visible neighbour above and the next visible one beyond
    // it. With visible groups ordered 1, 2, 3, 4, moving the last takes 2 and 3 and gets 2.5.
    // Without one beyond, the top is the only place left.
    int const beyond = findUpFirstVisibleGroup(above - 1);
    if (beyond == -1) {
        moveGroupToTop();
        return;
    }
    setGroupOrderBetween(item->group(), beyond, above);
    refresh();
}

void CModel::moveGroupDown()
{
    CGroupItem* const item = menuGroupItem();
    if (!item || !isRegistered(item->group()))
        return;
    int const index = m_root->children().indexOf(item);
    int const count = m_root->children().size();
    // With 5 children, index 3 is already the last group and stays; index 2 has just one place
    // below it and goes to the bottom.
    if (index < 0 || index >= count - 2)
        return;
    if (index == count - 3) {
        moveGroupToBottom();
        return;
    }
    m_groupsSorted = false;
    int const below = findDownFirstVisibleGroup(index + 1);
    if (below == -1)
        return;
    int const beyond = findDownFirstVisibleGroup(below + 1);
    if (beyond == -1) {
        moveGroupToBottom();
        return;
    }
    setGroupOrderBetween(item->group(), below, beyond);
    refresh();
}

void CModel::createGroup()
{
    Ptr<ISettingsPlugin> const settings = application() ? application()->settings() : Ptr<ISettingsPlugin>();
    // Switched on before the group is made, since a new group without contacts has to be shown for
    // its caption to be edited.
    if (settings)
        settings->setSetting(NSettings::NContactList::showEmptyGroups, true, NSettings::NContactList::groupName);
    // The account names the group; the user renames it in place at once.
    if (Ptr<IZylContactGroup> const group = m_account->createNewGroup(QString()))
        deferredEnsureVisible(group);
}

void CModel::renameGroup()
{
    if (CGroupItem* const item = menuGroupItem())
        item->graphicsItem()->startEditCaption();
}

void CModel::askFordeleteGroup()
{
    CGroupItem* const item = menuGroupItem();
    if (!item)
        return;
    Ptr<IZylContactGroup> const group = item->group();
    QString text;
    QList<Ptr<IZylContact>> const zylContacts = kernelList(group->zylContactsIterator());
    // Contacts are listed by caption only when there are at least two; otherwise the general
    // warning stands alone.
    if (zylContacts.size() > 1) {
        text = deletedGroupContains();
        for (Ptr<IZylContact> const& zylContact : zylContacts)
            text += zylContact->caption() + QLatin1Char('\n');
    }
    text += allContactsInGroupWillBeDeletedText();
    // The closure holds the group itself, not the menu's item, so the answer does not depend on
    // that item still being there.
    askForDeletion(removeGroupText(), text, [group](CModel& a_model) { a_model.deleteGroup(group); });
}

void CModel::deleteGroup(ZylContactGroupPtr a_group)
{
    if (a_group)
        postCommandErrors(a_group->remove());
}

void CModel::collapseAllGroups()
{
    setTopLevelExpanded(false);
}

void CModel::expandAllGroups()
{
    setTopLevelExpanded(true);
}

void CModel::setTopLevelExpanded(bool a_value)
{
    auto const expand = [this, a_value](CItem* a_item) {
        if (a_item != m_root)
            setExpanded(a_item, a_value);
    };
    for_each_in_tree(m_root, expand, 1);
    // One layout after the whole walk, rather than one for each group.
    arrange();
}

} // namespace NContactList
