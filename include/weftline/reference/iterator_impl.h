/*
 * Turns a container of pointers into a counted iterator over a fixed set of entries, so that
 * callers never touch the container itself. The make functions build the iterator and hand it out
 * as an interface: for a strong container it walks a copy of that container, for a weak list a
 * list of strong pointers collected up front. A new iterator already stands on the first entry, so
 * a loop tests isValid(), reads value() and then calls next().
 */
#pragma once

#include <weftline/reference/iterator.h>
#include <weftline/reference/weak.h>

#include <QList>

#include <iterator>

namespace NReference::detail {

template <class Iterator, class = void> struct has_qt_value : std::false_type
{
};
template <class Iterator>
struct has_qt_value<Iterator, std::void_t<decltype(std::declval<Iterator>().value())>> : std::true_type
{
};

// A map's position yields its mapped pointer, the key stays hidden.
template <class Iterator> decltype(auto) entryAt(Iterator const& a_position)
{
    // The position of a QMap<int, Ptr<T>> has value(), which gives the Ptr<T>; a QList position
    // has none and is dereferenced. The branch not taken is never instantiated, so it need not
    // compile for that type.
    if constexpr (has_qt_value<Iterator>::value)
        return a_position.value();
    else
        return *a_position;
}

} // namespace NReference::detail

// The iterator's own copy of the source container. It is only read, so a
// Qt container stays shared with its source: a change of the source
// detaches the source, never this copy.
template <class T, class Container> class CIteratorPrivate : public NReference::CRefCounter
{
public:
    explicit CIteratorPrivate(Container const& a_source)
        : m_container(a_source)
        , m_begin(m_container.begin())
        , m_end(m_container.end())
    {
    }

    // Declared before the positions, because members are built in this order and both are taken
    // from the finished copy. Being const, it gives the const begin(), which does not detach a Qt
    // container.
    Container const m_container;
    typename Container::const_iterator const m_begin;
    typename Container::const_iterator const m_end;
};

template <class T, class Container, class Interface, class Value>
class CIteratorOverCopy : public NReference::CRefCounter, public Interface
{
public:
    explicit CIteratorOverCopy(Container const& a_source)
        : m_private(_new_ptr(new CIteratorPrivate<T, Container>(a_source)))
        , m_current(m_private->m_begin)
    {
    }

    void reset() override { m_current = m_private->m_begin; }
    bool next() override
    {
        // At the end nothing moves, so further calls keep answering false. Over two entries next()
        // gives true, then false.
        if (m_current == m_private->m_end)
            return false;
        ++m_current;
        return m_current != m_private->m_end;
    }
    bool isValid() const override { return m_current != m_private->m_end; }
    int count() const override { return int(std::distance(m_private->m_begin, m_private->m_end)); }
    // Call it only while isValid() holds: the end position has nothing to read.
    Value value() const override { return Value(NReference::detail::entryAt(m_current)); }

private:
    Ptr<CIteratorPrivate<T, Container>> m_private;
    typename Container::const_iterator m_current;
};

template <class T, class Container> class CIteratorPtr : public CIteratorOverCopy<T, Container, IIterator<T>, Ptr<T>>
{
public:
    using CIteratorOverCopy<T, Container, IIterator<T>, Ptr<T>>::CIteratorOverCopy;
};

template <class T, class Container>
class CConstIteratorPtr : public CIteratorOverCopy<T, Container, IConstIterator<T>, Ptr<T const>>
{
public:
    using CIteratorOverCopy<T, Container, IConstIterator<T>, Ptr<T const>>::CIteratorOverCopy;
};

// Over a weak list: strong pointers to the members alive when it was made.
template <class T, class Container = weak_list<T>>
class CIteratorWeak : public NReference::CRefCounter, public IIterator<T>
{
public:
    explicit CIteratorWeak(Container const& a_source)
    {
        // Each value() adds a reference, which keeps the member alive as long as this iterator.
        for (auto member = a_source.begin(); member.isValid(); member.next())
            m_items.append(member.value());
        // Taken only after the last append, since appending may move the elements and invalidate
        // earlier positions.
        m_current = m_items.begin();
        m_end = m_items.end();
    }

    void reset() override { m_current = m_items.begin(); }
    bool next() override
    {
        if (m_current == m_end)
            return false;
        ++m_current;
        return m_current != m_end;
    }
    bool isValid() const override { return m_current != m_end; }
    int count() const override { return m_items.size(); }
    Ptr<T> value() const override { return *m_current; }

private:
    typename QList<Ptr<T>>::iterator m_current;
    typename QList<Ptr<T>>::iterator m_end;
    QList<Ptr<T>> m_items;
};

// The accessors' way to hand an iterator out: the returned pointer holds the
// only reference.
template <class T, class Container> Ptr<IIterator<T>> makeIterator(Container const& a_source)
{
    // The caller names T, which the container type alone does not tell; a weak_list picks the more
    // specialised overload below.
    return _new_ptr<IIterator<T>>(new CIteratorPtr<T, Container>(a_source));
}

template <class T, class Container> Ptr<IConstIterator<T>> makeConstIterator(Container const& a_source)
{
    return _new_ptr<IConstIterator<T>>(new CConstIteratorPtr<T, Container>(a_source));
}

template <class T> Ptr<IIterator<T>> makeIterator(weak_list<T> const& a_source)
{
    return _new_ptr<IIterator<T>>(new CIteratorWeak<T>(a_source));
}
