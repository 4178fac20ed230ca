#pragma once

#include <functional>

namespace NContactList {

class CItem;

// A pre-order walk: the item, then each of its children down to the depth
// (0 visits the item alone, below 0 nothing). It walks copies of the child
// lists, so the function may change them.
void for_each_in_tree(CItem* a_item, std::function<void(CItem*)> const& a_function, int a_depth);

} // namespace NContactList
