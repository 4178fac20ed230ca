#pragma once

#include <weftline/reference/asserter.h>
#include <weftline/reference/ptr.h>
#include <weftline/reference/ref_counter.h>

#include <algorithm>
#include <list>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

namespace NReference {

class weak_link_base;

// The side of an object that weak links register with.
class IWeakTarget : public virtual IRefCounter
{
public:
    virtual void remove_link(weak_link_base* a_link) const = 0;
    virtual void add_link(weak_link_base* a_link) const = 0;
};

// Anything registered with a target; the dying target calls remove_target
// with the reference lock held.
class weak_link_base
{
public:
    virtual ~weak_link_base() = default;
    virtual void remove_target(IWeakTarget const* a_target) = 0;
};

// A counted object that weak links and weak containers can point at.
class weak_target : public CRefCounter, public virtual IWeakTarget
{
public:
    void destroy() const override;
    void remove_link(weak_link_base* a_link) const override;
    void add_link(weak_link_base* a_link) const override;

private:
    // One array: most targets hold a few links, for which a list's node
    // each took several times their room.
    mutable std::vector<weak_link_base*> m_links;
};

} // namespace NReference

// A non-owning link that turns null when its target dies.
template <class T> class weak_link : private NReference::weak_link_base
{
public:
    weak_link() = default;
    weak_link(Ptr<T> const& a_target)
    {
        NReference::_ref_locker lock;
        attachLocked(a_target.get());
    }
    weak_link(weak_link const& a_other)
        : weak_link_base()
    {
        NReference::_ref_locker lock;
        attachLocked(a_other.m_target);
    }
    ~weak_link()
    {
        NReference::_ref_locker lock;
        detachLocked();
    }

    weak_link& operator=(weak_link const& a_other)
    {
        if (this != &a_other) {
            NReference::_ref_locker lock;
            retargetLocked(a_other.m_target);
        }
        return *this;
    }
    template <class U> weak_link& operator=(Ptr<U> const& a_target)
    {
        T* target = a_target.get();
        NReference::_ref_locker lock;
        retargetLocked(target);
        return *this;
    }
    weak_link& operator=(std::nullptr_t)
    {
        NReference::_ref_locker lock;
        retargetLocked(nullptr);
        return *this;
    }

    // The target as a new strong reference; null when unset, dead, or
    // released to 0 and not yet destroyed.
    Ptr<T> operator*() const
    {
        T* target = nullptr;
        {
            NReference::_ref_locker lock;
            if (m_target && !m_target->no_ref()) {
                target = m_target;
                target->addRef();
            }
        }
        return Ptr<T>::adoptAdded(target);
    }

    bool empty() const
    {
        NReference::_ref_locker lock;
        return m_target == nullptr;
    }

    // Reads the link without the lock: only whether a pointer is held.
    bool holdsUnlocked() const { return m_target != nullptr; }

private:
    void remove_target(NReference::IWeakTarget const*) override { m_target = nullptr; }

    void attachLocked(T* a_target)
    {
        m_target = a_target;
        if (m_target)
            static_cast<NReference::IWeakTarget const*>(m_target)->add_link(this);
    }
    void detachLocked()
    {
        if (m_target)
            static_cast<NReference::IWeakTarget const*>(m_target)->remove_link(this);
        m_target = nullptr;
    }
    void retargetLocked(T* a_target)
    {
        if (a_target == m_target)
            return;
        detachLocked();
        attachLocked(a_target);
    }

    T* m_target = nullptr;
};

// Base of the weak containers: the container itself is the link, registered
// with a target once for every entry that holds it.
template <class C> class weak_container : public NReference::weak_link_base
{
public:
    weak_container() = default;
    weak_container(weak_container const&) = delete;
    weak_container& operator=(weak_container const&) = delete;

protected:
    template <class T> static T* objectOf(T* a_element) { return a_element; }
    template <class K, class T> static T* objectOf(std::pair<K const, T*> const& a_element) { return a_element.second; }
    template <class T> static NReference::IWeakTarget const* targetOf(T* a_object) { return a_object; }

    // The first element whose object is the target.
    typename C::iterator findTarget(NReference::IWeakTarget const* a_target)
    {
        return std::find_if(m_items.begin(), m_items.end(),
            [a_target](auto const& a_element) { return targetOf(objectOf(a_element)) == a_target; });
    }

    void remove_target(NReference::IWeakTarget const* a_target) override
    {
        auto found = findTarget(a_target);
        if (found != m_items.end())
            m_items.erase(found);
    }

    C m_items;
};

namespace NReference::detail {

// A weak container with live iterators; the iterators are told when the
// container changes under them.
template <class C, class T> class iterable_weak_container : public weak_container<C>
{
    using Base = weak_container<C>;

public:
    class iterator
    {
    public:
        iterator(iterator const& a_other)
        {
            _ref_locker lock;
            bindLocked(a_other.m_owner, a_other.m_position);
        }
        iterator& operator=(iterator const& a_other)
        {
            if (this != &a_other) {
                _ref_locker lock;
                unbindLocked();
                bindLocked(a_other.m_owner, a_other.m_position);
            }
            return *this;
        }
        ~iterator()
        {
            _ref_locker lock;
            unbindLocked();
        }

        bool isValid() const
        {
            _ref_locker lock;
            return m_owner && m_position != m_owner->m_items.end();
        }
        void next()
        {
            _ref_locker lock;
            if (m_owner && m_position != m_owner->m_items.end())
                ++m_position;
        }
        // A new strong reference, also to an object released to 0 (which
        // revives it); null when detached or at the end.
        Ptr<T> value() const
        {
            T* object = nullptr;
            {
                _ref_locker lock;
                if (m_owner && m_position != m_owner->m_items.end()) {
                    object = Base::objectOf(*m_position);
                    object->addRef();
                }
            }
            return Ptr<T>::adoptAdded(object);
        }
        template <class Element = typename C::value_type> auto key() const -> decltype(std::declval<Element>().first)
        {
            _ref_locker lock;
            return m_position->first;
        }

    private:
        friend class iterable_weak_container;

        iterator(iterable_weak_container* a_owner, typename C::iterator a_position)
        {
            ZYL_ASSERT(_ref_locked());
            bindLocked(a_owner, a_position);
        }

        void bindLocked(iterable_weak_container* a_owner, typename C::iterator a_position)
        {
            m_owner = a_owner;
            m_position = a_position;
            if (m_owner)
                m_owner->m_iterators.push_front(this);
        }
        void unbindLocked()
        {
            if (m_owner) {
                auto& live = m_owner->m_iterators;
                live.erase(std::find(live.begin(), live.end(), this));
            }
            m_owner = nullptr;
        }

        iterable_weak_container* m_owner = nullptr;
        typename C::iterator m_position {};
    };

    ~iterable_weak_container() override
    {
        _ref_locker lock;
        detachAllLocked();
    }

    // Iterating changes nothing but the live-iterator list.
    iterator begin() const
    {
        auto* self = const_cast<iterable_weak_container*>(this);
        _ref_locker lock;
        return iterator(self, self->m_items.begin());
    }

    int size() const
    {
        _ref_locker lock;
        return int(this->m_items.size());
    }
    bool empty() const { return size() == 0; }

    // Strong references to every object, taken under one hold of the lock,
    // so no object dying meanwhile can cut the walk short.
    std::vector<Ptr<T>> snapshot() const
    {
        std::vector<Ptr<T>> objects;
        _ref_locker lock;
        objects.reserve(this->m_items.size());
        for (auto const& element : this->m_items)
            objects.push_back(reviveLocked(Base::objectOf(element)));
        return objects;
    }

    // The first entry that holds the object.
    iterator find(Ptr<T> const& a_object)
    {
        _ref_locker lock;
        auto found = std::find_if(this->m_items.begin(), this->m_items.end(),
            [&a_object](auto const& a_element) { return Base::objectOf(a_element) == a_object.get(); });
        return iterator(this, found);
    }

protected:
    iterator makeIteratorLocked(typename C::iterator a_position) { return iterator(this, a_position); }

    // Unregisters from every object and lets go of the iterators. A
    // container with an index of its own does it in its own destructor, so
    // that no object dying meanwhile reaches an index that is gone.
    void detachAllLocked()
    {
        for (auto const& element : this->m_items)
            Base::targetOf(Base::objectOf(element))->remove_link(this);
        this->m_items.clear();
        for (iterator* live : m_iterators)
            live->m_owner = nullptr;
        m_iterators.clear();
    }

    void registerLocked(T* a_object) { Base::targetOf(a_object)->add_link(this); }

    void moveIteratorsToEndLocked()
    {
        for (iterator* live : m_iterators)
            live->m_position = this->m_items.end();
    }

    void moveIteratorsOffLocked(IWeakTarget const* a_target)
    {
        for (iterator* live : m_iterators) {
            if (live->m_position != this->m_items.end()
                && Base::targetOf(Base::objectOf(*live->m_position)) == a_target)
                ++live->m_position;
        }
    }

    static Ptr<T> reviveLocked(T* a_object)
    {
        if (a_object)
            a_object->addRef();
        return Ptr<T>::adoptAdded(a_object);
    }

    std::list<iterator*> m_iterators;
};

} // namespace NReference::detail

// Objects by key, held weakly; an entry goes when its object dies. Its
// order is the underlying map's: by key for the default std::map.
template <class K, class T, class Map = std::map<K, T*>>
class weak_map : public NReference::detail::iterable_weak_container<Map, T>
{
    using Base = NReference::detail::iterable_weak_container<Map, T>;

public:
    using iterator = typename Base::iterator;

    weak_map() = default;
    ~weak_map() override
    {
        NReference::_ref_locker lock;
        this->detachAllLocked();
        m_byTarget.clear();
    }

    // A key already present keeps its entry.
    void insert(K const& a_key, Ptr<T> const& a_object)
    {
        if (!a_object)
            return;
        NReference::_ref_locker lock;
        auto const [entry, added] = this->m_items.emplace(a_key, a_object.get());
        if (added) {
            m_byTarget.emplace(Base::targetOf(a_object.get()), &*entry);
            this->registerLocked(a_object.get());
            this->moveIteratorsToEndLocked();
        }
    }

    Ptr<T> operator[](K const& a_key)
    {
        T* object = nullptr;
        {
            NReference::_ref_locker lock;
            auto found = this->m_items.find(a_key);
            if (found != this->m_items.end()) {
                object = found->second;
                object->addRef();
            }
        }
        return Ptr<T>::adoptAdded(object);
    }

    iterator find(K const& a_key)
    {
        NReference::_ref_locker lock;
        return this->makeIteratorLocked(this->m_items.find(a_key));
    }
    using Base::find;

    // The key of the first entry, in the map's order, that holds the object.
    std::optional<K> keyOf(Ptr<T> const& a_object) const
    {
        NReference::_ref_locker lock;
        for (auto const& element : this->m_items) {
            if (element.second == a_object.get())
                return element.first;
        }
        return std::nullopt;
    }

    // Drops the entry under the key and its weak link; the object lives on.
    void erase(K const& a_key)
    {
        NReference::_ref_locker lock;
        auto found = this->m_items.find(a_key);
        if (found == this->m_items.end())
            return;
        NReference::IWeakTarget const* const target = Base::targetOf(found->second);
        auto const [first, last] = m_byTarget.equal_range(target);
        m_byTarget.erase(std::find_if(first, last, [&](auto const& a_index) { return a_index.second == &*found; }));
        target->remove_link(this);
        this->m_items.erase(found);
        this->moveIteratorsToEndLocked();
    }

private:
    using Entry = typename Map::value_type;

    // One of the dying object's entries; the object dies out of each under
    // the same hold of the lock, so which goes first is never seen.
    void remove_target(NReference::IWeakTarget const* a_target) override
    {
        auto const found = m_byTarget.find(a_target);
        if (found != m_byTarget.end()) {
            this->m_items.erase(this->m_items.find(found->second->first));
            m_byTarget.erase(found);
        }
        this->moveIteratorsToEndLocked();
    }

    // The entries of each object by its target, all that a dying object
    // tells: without it each death walked the whole map, and a session's
    // contacts died in quadratic time. A map's entries are nodes, which stay
    // where they are until erased.
    std::unordered_multimap<NReference::IWeakTarget const*, Entry*> m_byTarget;
};

// A set of objects held weakly.
template <class T> class weak_set : public NReference::detail::iterable_weak_container<std::set<T*>, T>
{
    using Base = NReference::detail::iterable_weak_container<std::set<T*>, T>;

public:
    weak_set() = default;
    ~weak_set() override
    {
        NReference::_ref_locker lock;
        this->detachAllLocked();
        m_byTarget.clear();
    }

    void insert(Ptr<T> const& a_object)
    {
        if (!a_object)
            return;
        NReference::_ref_locker lock;
        if (this->m_items.insert(a_object.get()).second) {
            m_byTarget.emplace(Base::targetOf(a_object.get()), a_object.get());
            this->registerLocked(a_object.get());
            this->moveIteratorsToEndLocked();
        }
    }

    bool contains(Ptr<T> const& a_object) const
    {
        NReference::_ref_locker lock;
        return this->m_items.count(a_object.get()) != 0;
    }

    // Takes the object out and unregisters the set from it.
    void erase(Ptr<T> const& a_object)
    {
        NReference::_ref_locker lock;
        if (this->m_items.erase(a_object.get()) != 0) {
            m_byTarget.erase(Base::targetOf(a_object.get()));
            Base::targetOf(a_object.get())->remove_link(this);
            this->moveIteratorsToEndLocked();
        }
    }

private:
    // A dying object is found by its target, which cannot be cast back to
    // the object any more: without this index each death would walk the
    // whole set, and a large list would die in quadratic time.
    void remove_target(NReference::IWeakTarget const* a_target) override
    {
        auto const found = m_byTarget.find(a_target);
        if (found != m_byTarget.end()) {
            this->m_items.erase(found->second);
            m_byTarget.erase(found);
        }
        this->moveIteratorsToEndLocked();
    }

    std::unordered_map<NReference::IWeakTarget const*, T*> m_byTarget;
};

// A list of objects held weakly, in the order they were appended.
template <class T> class weak_list : public NReference::detail::iterable_weak_container<std::list<T*>, T>
{
    using Base = NReference::detail::iterable_weak_container<std::list<T*>, T>;

public:
    void append(Ptr<T> const& a_object)
    {
        if (!a_object)
            return;
        NReference::_ref_locker lock;
        this->m_items.push_back(a_object.get());
        this->registerLocked(a_object.get());
    }

private:
    // Only the iterators on the dying element move, to the next one.
    void remove_target(NReference::IWeakTarget const* a_target) override
    {
        this->moveIteratorsOffLocked(a_target);
        Base::remove_target(a_target);
    }
};
