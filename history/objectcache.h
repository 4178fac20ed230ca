#pragma once

#include "sharedobject.h"

#include <weftline/reference/weak.h>
#include <zyl/kernel/iindexedobject.h>

#include <QList>
#include <QPair>
#include <QSet>

// Live conversations or messages found again by their local or server id,
// held by weak links: the cache never keeps one alive, and an object's
// entries go when it dies.
template <class T> class IObjectCache : public virtual ISharedObject
{
public:
    using Key = QPair<CacheIndexType, quint64>;

    virtual Ptr<T> object(Key const& a_key) = 0;
    // An id already taken keeps its entry; the object's own id of that
    // type is set either way.
    virtual void cache(Ptr<T> const& a_object, Key const& a_key) = 0;
    virtual quint64 index(Ptr<T> const& a_object, CacheIndexType a_type) = 0;
    // The id the index holds the object under; 0 when it holds it not.
    virtual quint64 indexInCache(Ptr<T> const& a_object, CacheIndexType a_type) = 0;
    // The object keeps its own id, so the worker never indexes it again.
    virtual void remove(Key const& a_key) = 0;
    // Every live object once, in no particular order.
    virtual QList<Ptr<T>> allObjects() = 0;
};

namespace NHistory {

template <class T>
class CObjectCacher : public virtual NReference::CRefCounter,
                      public virtual CSharedObject,
                      public virtual IObjectCache<T>
{
public:
    using Key = typename IObjectCache<T>::Key;

    Ptr<T> object(Key const& a_key) override
    {
        weak_map<quint64, T>* index = indexOf(a_key.first);
        return index ? (*index)[a_key.second] : Ptr<T>();
    }

    void cache(Ptr<T> const& a_object, Key const& a_key) override
    {
        weak_map<quint64, T>* index = indexOf(a_key.first);
        if (!index)
            return;
        index->insert(a_key.second, a_object);
        a_object->setIndex(a_key.first, a_key.second);
    }

    quint64 index(Ptr<T> const& a_object, CacheIndexType a_type) override { return a_object->index(a_type); }

    quint64 indexInCache(Ptr<T> const& a_object, CacheIndexType a_type) override
    {
        weak_map<quint64, T>* index = indexOf(a_type);
        if (!index)
            return 0;
        return index->keyOf(a_object).value_or(0);
    }

    void remove(Key const& a_key) override
    {
        if (weak_map<quint64, T>* index = indexOf(a_key.first))
            index->erase(a_key.second);
    }

    QList<Ptr<T>> allObjects() override
    {
        QSet<T*> seen;
        QList<Ptr<T>> objects;
        for (weak_map<quint64, T>* index : { &m_byLocalId, &m_byServerId }) {
            for (auto entry = index->begin(); entry.isValid(); entry.next()) {
                Ptr<T> const live = entry.value();
                if (live && !seen.contains(live.get())) {
                    seen.insert(live.get());
                    objects.append(live);
                }
            }
        }
        return objects;
    }

private:
    weak_map<quint64, T>* indexOf(CacheIndexType a_type)
    {
        switch (a_type) {
        case LocalIndex:
            return &m_byLocalId;
        case ServerIndex:
            return &m_byServerId;
        }
        return nullptr;
    }

    weak_map<quint64, T> m_byLocalId;
    weak_map<quint64, T> m_byServerId;
};

} // namespace NHistory
