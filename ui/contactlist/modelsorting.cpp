/*
 * Orders the tree's levels from the top down, and on request sorts the groups and records their
 * new positions.
 */
#include "model.h"

#include "comparators.h"
#include "items/groupitem.h"
#include "items/item.h"
#include "items/zylcontactitem.h"

namespace NContactList {

void CModel::sortTree()
{
    sortTopLevels();
    for (CItem* const top : m_root->children()) {
        top->sortChildrenByKey(&CZylContactComp::keyOf, CZylContactComp());
        for (CItem* const child : top->children())
            sortContactsOf(child);
    }
}

// Does nothing while groups are hidden. Otherwise each linked child's index goes to setOrder():
// three groups get 0, 1 and 2, and a child without a link still uses up its index.
void CModel::resortTree()
{
    if (!isGroupsVisible())
        return;
    m_root->sortChildren(CItem2PtrComp<CGroupComp, IZylContactGroup>(CGroupComp(this, false)));
    QList<CItem*> const children = m_root->children();
    for (int i = 0; i < children.size(); ++i) {
        if (Ptr<ISmartObject> const& object = children.at(i)->link())
            setOrder(object, i);
    }
    m_groupsSorted = true;
}

void CModel::sortGroups()
{
    resortTree();
    arrange();
}

void CModel::setSortingByNameEnabled(bool a_enabled)
{
    if (a_enabled == m_sortingByName)
        return;
    m_sortingByName = a_enabled;
    rebuildTree();
}

} // namespace NContactList
