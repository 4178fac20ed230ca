/*
 * Keeps the items of an object in two hashes: the first item in m_first, later ones in m_others.
 * An object in m_others is also in m_first, and its list there is not empty; add and remove keep
 * both rules, on which the lookups rely.
 */
#include "itemregistry.h"

#include "items/item.h"

namespace NContactList {

QList<CItem*> CItemRegistry::items(Ptr<ISmartObject> const& a_object) const
{
    QList<CItem*> found;
    forEachItem(a_object, [&found](CItem* a_item) { found.append(a_item); });
    return found;
}

// Walks the whole registry, since a lookup by object would have to read the item's link.
bool CItemRegistry::containsItem(CItem* a_item) const
{
    // Compared by address alone: the item asked about may be gone.
    for (CItem* const first : m_first) {
        if (first == a_item)
            return true;
    }
    for (QList<CItem*> const& others : m_others) {
        if (others.contains(a_item))
            return true;
    }
    return false;
}

void CItemRegistry::add(CItem* a_item)
{
    auto const first = m_first.find(a_item->link());
    if (first == m_first.end())
        m_first.insert(a_item->link(), a_item);
    else
        m_others[a_item->link()].append(a_item);
}

// Finds the item by its link, which must be the same as when it was added. With A, B and C held,
// removing A makes B the first and leaves C in the list; an unregistered item changes nothing.
void CItemRegistry::remove(CItem* a_item)
{
    Ptr<ISmartObject> const& object = a_item->link();
    auto const first = m_first.find(object);
    if (first == m_first.end())
        return;
    auto const others = m_others.find(object);
    if (*first == a_item) {
        if (others == m_others.end()) {
            m_first.erase(first);
            return;
        }
        *first = others->takeFirst();
    } else if (others == m_others.end() || !others->removeOne(a_item)) {
        return;
    }
    if (others->isEmpty())
        m_others.erase(others);
}

} // namespace NContactList
