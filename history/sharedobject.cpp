/*
 * Implements the shared lock on a mutex and the scoped Locker, whose flag tells whether an unlock
 * is still owed.
 */
#include "sharedobject.h"

#include <stdexcept>

namespace NHistory {

void CSharedObject::lock() const
{
    m_mutex.lock();
}

void CSharedObject::unlock() const
{
    m_mutex.unlock();
}

bool CSharedObject::tryLock() const
{
    return m_mutex.try_lock();
}

} // namespace NHistory

Locker::Locker(Ptr<ISharedObject> const& a_object)
    : m_object(a_object)
{
    m_object->lock();
    m_locked = true;
}

Locker::~Locker()
{
    // False after an early unlock(), which keeps the mutex from being released twice.
    if (m_locked)
        m_object->unlock();
}

void Locker::unlock()
{
    if (!m_locked)
        throw new std::logic_error("unlock non locked object");
    m_object->unlock();
    m_locked = false;
}
