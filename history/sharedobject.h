#pragma once

#include <weftline/reference/ptr.h>
#include <weftline/reference/ref_counter.h>

#include <mutex>

// What the history worker and the per-account history lock to order their
// changes to the worker's requests and caches.
class ISharedObject : public virtual NReference::IRefCounter
{
public:
    virtual void lock() const = 0;
    virtual void unlock() const = 0;
    // Takes the lock only when it is free at once.
    virtual bool tryLock() const = 0;
};

namespace NHistory {

// One non-recursive mutex: whoever holds it must not lock it again, and
// releases it before calling an operation that locks on its own. A standard
// mutex, so that ThreadSanitizer sees what it orders.
class CSharedObject : public virtual ISharedObject
{
public:
    void lock() const override;
    void unlock() const override;
    bool tryLock() const override;

private:
    mutable std::mutex m_mutex;
};

} // namespace NHistory

// Holds an object's lock from its construction until unlock() or its end,
// and a strong reference for its whole life.
class Locker
{
public:
    explicit Locker(Ptr<ISharedObject> const& a_object);
    Locker(Locker const&) = delete;
    Locker& operator=(Locker const&) = delete;
    ~Locker();

    // Throws a heap std::logic_error by pointer when the lock was released.
    void unlock();

private:
    Ptr<ISharedObject> m_object;
    bool m_locked = false;
};
