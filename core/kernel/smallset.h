#pragma once

#include <QSet>
#include <QVector>

#include <algorithm>
#include <initializer_list>

namespace NKernel {

// A set kept as one small array, for the element or two an object made by
// the thousand holds: a hash's buckets would take many times their room.
// A copy shares the array until either side changes.
template <class T> class CSmallSet
{
public:
    using iterator = typename QVector<T>::const_iterator;
    using const_iterator = typename QVector<T>::const_iterator;

    CSmallSet() = default;
    CSmallSet(QSet<T> const& a_items)
        : m_items(a_items.cbegin(), a_items.cend())
    {
    }
    CSmallSet(std::initializer_list<T> a_items)
    {
        for (T const& item : a_items)
            insert(item);
    }

    void insert(T const& a_item)
    {
        if (!contains(a_item))
            m_items.append(a_item);
    }

    // True when it was there.
    bool remove(T const& a_item) { return m_items.removeOne(a_item); }
    void clear() { m_items.clear(); }
    bool contains(T const& a_item) const { return m_items.contains(a_item); }
    bool isEmpty() const { return m_items.isEmpty(); }
    int size() const { return m_items.size(); }
    const_iterator begin() const { return m_items.cbegin(); }
    const_iterator end() const { return m_items.cend(); }

    // True when one of its elements is in a_other.
    bool intersects(QSet<T> const& a_other) const
    {
        return std::any_of(m_items.cbegin(), m_items.cend(), [&](T const& a_item) { return a_other.contains(a_item); });
    }

    QSet<T> toSet() const { return QSet<T>(m_items.cbegin(), m_items.cend()); }

    // The same elements, in any order.
    bool operator==(CSmallSet const& a_other) const { return holdsAlike(a_other); }
    bool operator!=(CSmallSet const& a_other) const { return !(*this == a_other); }
    bool operator==(QSet<T> const& a_other) const { return holdsAlike(a_other); }
    friend bool operator==(QSet<T> const& a_set, CSmallSet const& a_small) { return a_small == a_set; }

private:
    // Its elements unique, the same count all found there is the same set.
    template <class Set> bool holdsAlike(Set const& a_other) const
    {
        return size() == a_other.size()
            && std::all_of(m_items.cbegin(), m_items.cend(), [&](T const& a_item) { return a_other.contains(a_item); });
    }

    QVector<T> m_items;
};

} // namespace NKernel
