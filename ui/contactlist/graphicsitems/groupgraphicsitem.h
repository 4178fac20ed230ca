#pragma once

#include "toplevelgraphicsitem.h"

namespace NContactList {

class CGroupItem;

// The header of a group.
class CGroupGraphicsItem : public CTopLevelGraphicsItem
{
    Q_OBJECT
public:
    using CTopLevelGraphicsItem::CTopLevelGraphicsItem;

    CGroupItem* groupItem() const;
};

} // namespace NContactList
