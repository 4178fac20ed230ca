/*
 * Keeps a counted object alive while a pointer holds it: copying calls the object's addRef(),
 * destruction and replacement call release(), and moving passes the reference on without adding
 * one. A new object comes in through _new_ptr(), which makes the first reference with
 * firstAddRef(); wrapping a raw pointer later adds a further one. The casts give another counted
 * pointer to the same object, and comparisons and hashes go by address, not by content.
 */
#pragma once

#include <weftline/reference/asserter.h>
#include <weftline/reference/ref_counter.h>

#include <cstddef>
#include <functional>
#include <type_traits>
#include <utility>

#include <QHashFunctions>

// The strong pointer: one reference while it holds an object.
template <class T> class Ptr
{
public:
    using element_type = T;

    Ptr() noexcept = default;
    Ptr(std::nullptr_t) noexcept { }
    Ptr(T* a_object)
        : m_ptr(a_object)
    {
        if (m_ptr)
            m_ptr->addRef();
    }
    Ptr(Ptr const& a_other)
        : Ptr(a_other.m_ptr)
    {
    }
    Ptr(Ptr&& a_other) noexcept
        : m_ptr(std::exchange(a_other.m_ptr, nullptr))
    {
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ptr(Ptr<U> const& a_other)
        : Ptr(static_cast<T*>(a_other.get()))
    {
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ptr(Ptr<U>&& a_other) noexcept
        : m_ptr(a_other.take())
    {
    }
    ~Ptr()
    {
        // Emptied before release(), so that code run by the release finds null here and not an
        // object that may be ending.
        if (T* object = std::exchange(m_ptr, nullptr))
            object->release();
    }

    Ptr& operator=(Ptr const& a_other) { return reset(a_other.m_ptr); }
    Ptr& operator=(Ptr&& a_other) noexcept
    {
        if (this != &a_other) {
            // Both pointers are settled before the old object is released. If both held the same
            // object with a count of 2, the source ends up empty and the count drops to 1.
            T* old = std::exchange(m_ptr, std::exchange(a_other.m_ptr, nullptr));
            if (old)
                old->release();
        }
        return *this;
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>> Ptr& operator=(Ptr<U> const& a_other)
    {
        // A Ptr<U> temporary comes here as well: the count goes up by one, then down again when
        // the temporary dies.
        return reset(a_other.get());
    }
    Ptr& operator=(std::nullptr_t) { return reset(nullptr); }

    // The first reference of a new object: a factory's only way to wrap it.
    static Ptr adoptNew(T* a_object)
    {
        Ptr result;
        result.m_ptr = a_object;
        if (a_object)
            a_object->firstAddRef();
        return result;
    }

    T* get() const noexcept { return m_ptr; }
    // Neither this nor operator* checks for null; the caller tests the pointer first.
    T* operator->() const noexcept { return m_ptr; }
    T& operator*() const noexcept { return *m_ptr; }
    explicit operator bool() const noexcept { return m_ptr != nullptr; }
    bool operator!() const noexcept { return m_ptr == nullptr; }

    // Takes over a reference the caller has already added.
    static Ptr adoptAdded(T* a_object) noexcept
    {
        // No addRef() here: weak_link adds its reference under the reference lock and wraps it
        // after letting the lock go.
        Ptr result;
        result.m_ptr = a_object;
        return result;
    }

    // Hands the reference over to the caller.
    T* take() noexcept { return std::exchange(m_ptr, nullptr); }

private:
    Ptr& reset(T* a_object)
    {
        if (a_object != m_ptr) {
            // The new reference first: a_object may live inside the old one.
            if (a_object)
                a_object->addRef();
            T* old = std::exchange(m_ptr, a_object);
            if (old)
                old->release();
        }
        return *this;
    }

    T* m_ptr = nullptr;
};

template <class T, class U> bool operator==(Ptr<T> const& a_left, Ptr<U> const& a_right) noexcept
{
    return a_left.get() == a_right.get();
}
template <class T, class U> bool operator!=(Ptr<T> const& a_left, Ptr<U> const& a_right) noexcept
{
    return a_left.get() != a_right.get();
}
template <class T, class U> bool operator<(Ptr<T> const& a_left, Ptr<U> const& a_right) noexcept
{
    // std::less gives a total order even for addresses of unrelated objects, which a plain < does
    // not promise.
    return std::less<void const*>()(a_left.get(), a_right.get());
}
template <class T> bool operator==(Ptr<T> const& a_left, std::nullptr_t) noexcept
{
    return !a_left;
}
template <class T> bool operator!=(Ptr<T> const& a_left, std::nullptr_t) noexcept
{
    return bool(a_left);
}
template <class T> bool operator==(Ptr<T> const& a_left, T const* a_right) noexcept
{
    return a_left.get() == a_right;
}
template <class T> bool operator!=(Ptr<T> const& a_left, T const* a_right) noexcept
{
    return a_left.get() != a_right;
}

template <class T> uint qHash(Ptr<T> const& a_ptr, uint a_seed = 0) noexcept
{
    // Hashes the address as this pointer type sees it. A Ptr to a base and a Ptr to the derived
    // class may hash differently for one object although == finds them equal, so lookups should
    // use one pointer type.
    return ::qHash(static_cast<void const*>(a_ptr.get()), a_seed);
}

namespace std {
template <class T> struct hash<Ptr<T>>
{
    size_t operator()(Ptr<T> const& a_ptr) const noexcept { return hash<void const*>()(a_ptr.get()); }
};
} // namespace std

// An object handing out a strong pointer to itself.
template <class T> Ptr<T> _this_ptr(T* a_object)
{
    return Ptr<T>(a_object);
}

// A factory wrapping an object it has just created.
template <class T> Ptr<T> _new_ptr(T* a_object)
{
    return Ptr<T>::adoptNew(a_object);
}

template <class T, class U> Ptr<T> const dyn_cast(Ptr<U> const& a_source)
{
    // Null when the source is null or its object is not a T; otherwise the result holds a
    // reference of its own.
    return Ptr<T>(dynamic_cast<T*>(a_source.get()));
}

template <class T, class U> Ptr<T> const check_cast(Ptr<U> const& a_source)
{
    T* converted = dynamic_cast<T*>(a_source.get());
    // A null source fails here too, since dynamic_cast keeps it null; the raw pointer form below
    // lets null through.
    if (!converted)
        ZYL_ASSERT_FAIL("can't cast object in check cast");
    return Ptr<T>(converted);
}

// Members that may be empty: null converts to null without complaint.
template <class T, class U, class = std::enable_if_t<!std::is_pointer_v<T>>> Ptr<T> check_cast(U* a_source)
{
    if (!a_source)
        return Ptr<T>();
    T* converted = dynamic_cast<T*>(a_source);
    if (!converted)
        ZYL_ASSERT_FAIL("can't cast object in check cast");
    // The raw pointer brought no reference along, so the result adds its own.
    return Ptr<T>(converted);
}
