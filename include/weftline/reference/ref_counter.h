#pragma once

#include <QAtomicInt>

namespace NReference {

// The intrusive reference count; every shared interface derives from it
// virtually so that an object with several interfaces has one count.
class IRefCounter
{
public:
    virtual ~IRefCounter() = default;
    virtual void destroy() const = 0;
    virtual void addRef() const = 0;
    virtual void firstAddRef() const = 0;
    virtual void release() const = 0;
    virtual bool no_ref() const = 0;
};

class CRefCounter : public virtual IRefCounter
{
public:
    CRefCounter() = default;
    CRefCounter(CRefCounter const&) = delete;
    CRefCounter& operator=(CRefCounter const&) = delete;

    void destroy() const override;
    void addRef() const override;
    void firstAddRef() const override;
    void release() const override;
    bool no_ref() const override;
    virtual void delete_this() const;

protected:
    // Called under the reference lock by destroy(): true when this call is
    // the one that must end the object. An object revived from count 0 by a
    // weak container owes the earlier destroy() a pass, so that a revived
    // object released again by another thread is ended exactly once, and by
    // the last destroy() that runs.
    bool mustDieLocked() const;

private:
    mutable QAtomicInt ref_count { 0 };
    mutable QAtomicInt m_pendingDestroys { 0 };
};

// The process-wide reference lock: taken for the last-reference check and
// for all weak-link work. It is not recursive.
void _ref_lock();
void _ref_unlock();
bool _ref_locked();

class _ref_locker
{
public:
    _ref_locker() { _ref_lock(); }
    ~_ref_locker() { _ref_unlock(); }
    _ref_locker(_ref_locker const&) = delete;
    _ref_locker& operator=(_ref_locker const&) = delete;
};

} // namespace NReference
