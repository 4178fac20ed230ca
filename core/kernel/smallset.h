#pragma once

#include <QSet>
#include <QVector>

#include <algorithm>

namespace NKernel {

// A set kept as one small array, for the element or two an object made by
// the thousand holds: a hash's buckets would take many times their room.
template <class T> class CSmallSet
{
public:
    void insert(T const& a_item)
    {
        if (!contains(a_item))
            m_items.append(a_item);
    }

    void remove(T const& a_item) { m_items.removeOne(a_item); }
    void clear() { m_items.clear(); }
    bool contains(T const& a_item) const { return m_items.contains(a_item); }
    bool isEmpty() const { return m_items.isEmpty(); }

    // True when one of its elements is in a_other.
    bool intersects(QSet<T> const& a_other) const
    {
        return std::any_of(m_items.cbegin(), m_items.cend(), [&](T const& a_item) { return a_other.contains(a_item); });
    }

    QSet<T> toSet() const { return QSet<T>(m_items.cbegin(), m_items.cend()); }

private:
    QVector<T> m_items;
};

} // namespace NKernel
