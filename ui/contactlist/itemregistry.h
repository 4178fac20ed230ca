#pragma once

#include <weftline/smartobject/ismartobject.h>

#include <QHash>
#include <QList>

namespace NContactList {

class CItem;

// The items of each kernel object, in the order they were added. Almost
// every object has one item: it is held in the object's own node, and a
// list is kept only for the items after the first, where a list for every
// object cost a block of its own for each of thousands of contacts.
class CItemRegistry
{
public:
    bool contains(Ptr<ISmartObject> const& a_object) const { return m_first.contains(a_object); }
    int objectCount() const { return m_first.size(); }
    // The object's first item, null when it has none.
    CItem* first(Ptr<ISmartObject> const& a_object) const { return m_first.value(a_object); }
    QList<CItem*> items(Ptr<ISmartObject> const& a_object) const;
    // Calls a_visit with each of the object's items in order, without the
    // list items() makes; the items after the first are those of the call.
    template <class Visit> void forEachItem(Ptr<ISmartObject> const& a_object, Visit a_visit) const
    {
        auto const first = m_first.constFind(a_object);
        if (first == m_first.constEnd())
            return;
        a_visit(*first);
        QList<CItem*> const others = m_others.value(a_object);
        for (CItem* const item : others)
            a_visit(item);
    }
    // The object's first item that passes a_test, null when none does.
    template <class Test> CItem* find(Ptr<ISmartObject> const& a_object, Test a_test) const
    {
        auto const first = m_first.constFind(a_object);
        if (first == m_first.constEnd())
            return nullptr;
        if (a_test(*first))
            return *first;
        auto const others = m_others.constFind(a_object);
        if (others == m_others.constEnd())
            return nullptr;
        for (CItem* const item : *others) {
            if (a_test(item))
                return item;
        }
        return nullptr;
    }
    // Calls a_visit with each object and its first item.
    template <class Visit> void forEachObject(Visit a_visit) const
    {
        for (auto entry = m_first.constBegin(); entry != m_first.constEnd(); ++entry)
            a_visit(entry.key(), entry.value());
    }
    // Whether the item is still registered; it may be gone already.
    bool containsItem(CItem* a_item) const;

    void add(CItem* a_item);
    void remove(CItem* a_item);

private:
    QHash<Ptr<ISmartObject>, CItem*> m_first;
    QHash<Ptr<ISmartObject>, QList<CItem*>> m_others;
};

} // namespace NContactList
