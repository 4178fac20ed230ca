/*
 * Visits a tree recursively, lowering the depth by one for each generation.
 */
#include "treewalk.h"

#include "items/item.h"

namespace NContactList {

void for_each_in_tree(CItem* a_item, std::function<void(CItem*)> const& a_function, int a_depth)
{
    if (a_depth < 0)
        return;
    a_function(a_item);
    // Read after the function has run, so the item must outlive its own visit.
    QList<CItem*> const children = a_item->children();
    for (CItem* const child : children)
        for_each_in_tree(child, a_function, a_depth - 1);
}

} // namespace NContactList
