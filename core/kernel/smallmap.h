#pragma once

#include <QHash>
#include <QPair>
#include <QVector>

#include <algorithm>

namespace NKernel {

// A map kept as one array sorted by key, for the few keys an object made by
// the thousand holds: a hash's buckets would take many times their room.
template <class Key, class Value> class CSmallMap
{
public:
    Value& operator[](Key const& a_key)
    {
        auto const at = lowerBound(a_key);
        int const index = int(at - m_items.cbegin());
        if (at == m_items.cend() || at->first != a_key)
            m_items.insert(index, qMakePair(a_key, Value()));
        return m_items[index].second;
    }

    // Null when absent.
    Value const* find(Key const& a_key) const
    {
        auto const at = lowerBound(a_key);
        return at != m_items.cend() && at->first == a_key ? &at->second : nullptr;
    }

    // A default value when absent.
    Value value(Key const& a_key) const
    {
        Value const* const found = find(a_key);
        return found ? *found : Value();
    }

    bool contains(Key const& a_key) const { return find(a_key) != nullptr; }
    bool isEmpty() const { return m_items.isEmpty(); }
    void reserve(int a_size) { m_items.reserve(a_size); }

    QHash<Key, Value> toHash() const
    {
        QHash<Key, Value> hash;
        hash.reserve(m_items.size());
        for (QPair<Key, Value> const& item : m_items)
            hash.insert(item.first, item.second);
        return hash;
    }

private:
    typename QVector<QPair<Key, Value>>::const_iterator lowerBound(Key const& a_key) const
    {
        return std::lower_bound(m_items.cbegin(), m_items.cend(), a_key,
            [](QPair<Key, Value> const& a_item, Key const& a_wanted) { return a_item.first < a_wanted; });
    }

    QVector<QPair<Key, Value>> m_items;
};

} // namespace NKernel
