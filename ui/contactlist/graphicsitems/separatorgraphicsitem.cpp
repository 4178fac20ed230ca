/*
 * Gives the header's tree item as a separator, null when it is of another type.
 */
#include "separatorgraphicsitem.h"

#include "items/separatoritem.h"

namespace NContactList {

CSeparatorItem* CSeparatorGraphicsItem::separatorItem() const
{
    return qobject_cast<CSeparatorItem*>(item());
}

} // namespace NContactList
