#pragma once

#include "toplevelgraphicsitem.h"

namespace NContactList {

class CSeparatorItem;

// The header of a status separator.
class CSeparatorGraphicsItem : public CTopLevelGraphicsItem
{
    Q_OBJECT
public:
    using CTopLevelGraphicsItem::CTopLevelGraphicsItem;

    CSeparatorItem* separatorItem() const;
};

} // namespace NContactList
