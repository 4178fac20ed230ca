/*
 * Counts references and decides, under one global lock, whether an object whose count fell to 0
 * really dies. A weak container may revive it between the fall and that decision.
 */
#include <weftline/reference/ref_counter.h>

#include <weftline/reference/asserter.h>

#include <QMutex>
#include <QObject>

namespace {
QMutex ref_mutex;
}

namespace NReference {

void CRefCounter::addRef() const
{
    // Only a weak container can meet a count of 0 here (under the reference
    // lock): that revival leaves a destroy() in flight.
    if (ref_count.fetchAndAddOrdered(1) == 0)
        m_pendingDestroys.ref();
}

void CRefCounter::firstAddRef() const
{
    // A plain increment: a new object rises from 0 with no destroy() in flight, so addRef() would
    // wrongly note one.
    ref_count.ref();
    ZYL_ASSERT(ref_count == 1);
}

void CRefCounter::release() const
{
    if (!ref_count.deref())
        destroy();
}

bool CRefCounter::no_ref() const
{
    return ref_count.loadAcquire() == 0;
}

// Call once for each destroy(), with the lock held. If a revived object is released again before
// the first destroy() runs, two are in flight: the first uses up the pending mark, the second
// finds 0 and lets the object die.
bool CRefCounter::mustDieLocked() const
{
    if (m_pendingDestroys.loadAcquire() > 0) {
        m_pendingDestroys.deref();
        return false;
    }
    return no_ref();
}

void CRefCounter::destroy() const
{
    bool dies = false;
    {
        _ref_locker lock;
        dies = mustDieLocked();
    }
    // Outside the lock, which is not recursive: a destructor that releases other objects takes it
    // again.
    if (dies)
        delete_this();
}

void CRefCounter::delete_this() const
{
    if (QObject* object = dynamic_cast<QObject*>(const_cast<CRefCounter*>(this)))
        object->deleteLater();
    else
        delete this;
}

void _ref_lock()
{
    ref_mutex.lock();
}

void _ref_unlock()
{
    ref_mutex.unlock();
}

bool _ref_locked()
{
    if (!ref_mutex.tryLock())
        return true;
    ref_mutex.unlock();
    return false;
}

} // namespace NReference
