/*
 * Gives the header's tree item as a group, null when it is of another type.
 */
#include "groupgraphicsitem.h"

#include "items/groupitem.h"

namespace NContactList {

CGroupItem* CGroupGraphicsItem::groupItem() const
{
    return qobject_cast<CGroupItem*>(item());
}

} // namespace NContactList
