#pragma once

#include <weftline/reference/asserter.h>

#include <utility>

// Sole owners of one heap object that is not reference counted.
template <class T> class auto_ref
{
public:
    explicit auto_ref(T* a_object = nullptr)
        : m_ptr(a_object)
    {
    }
    auto_ref(auto_ref const&) = delete;
    auto_ref& operator=(auto_ref const&) = delete;
    ~auto_ref() { delete m_ptr; }

    T* get() const { return m_ptr; }
    T* operator->() const { return m_ptr; }

private:
    T* m_ptr;
};

namespace NReference::detail {

struct DeleteOwned
{
    template <class T> static void free(T* a_object) { delete a_object; }
};

// Objects made by a plug-in are freed by the plug-in itself.
struct DestroyOwned
{
    template <class T> static void free(T* a_object) { a_object->destroy(); }
};

template <class T, class Release> class COwner
{
public:
    explicit COwner(T* a_object = nullptr)
        : m_ptr(a_object)
    {
    }
    COwner(COwner const&) = delete;
    COwner& operator=(COwner const&) = delete;
    ~COwner() noexcept(false)
    {
        if (T* object = std::exchange(m_ptr, nullptr)) {
            Release::free(object);
            // The object's destructor must not have handed the owner a new one.
            ZYL_ASSERT(!m_ptr);
        }
    }

    T* ptr() const { return m_ptr; }
    T* operator->() const
    {
        ZYL_ASSERT(ptr() != 0);
        return m_ptr;
    }
    void reset(T* a_object)
    {
        if (T* old = std::exchange(m_ptr, a_object))
            Release::free(old);
    }
    T* take() { return std::exchange(m_ptr, nullptr); }

private:
    T* m_ptr;
};

} // namespace NReference::detail

template <class T> using CPtrOwner = NReference::detail::COwner<T, NReference::detail::DeleteOwned>;

template <class T> using CExternPtrOwner = NReference::detail::COwner<T, NReference::detail::DestroyOwned>;
