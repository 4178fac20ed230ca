/*
 * Checks, from a second thread, that a Locker holds an object's lock from construction to its
 * first unlock, that a second unlock throws, and that the destructor releases only a lock the
 * Locker still holds.
 */
#include "sharedobject.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <thread>

namespace {

class CLockable : public NReference::CRefCounter, public NHistory::CSharedObject
{
};

// Whether another thread could take the lock at once.
bool freeForOthers(Ptr<ISharedObject> const& a_object)
{
    bool taken = false;
    // The probe needs its own thread, so that locks held by the caller count as foreign; the join
    // makes taken safe to read afterwards.
    std::thread([&] {
        taken = a_object->tryLock();
        if (taken)
            a_object->unlock();
    }).join();
    return taken;
}

TEST(Locker, HoldsTheLockUntilUnlockedOnce)
{
    Ptr<ISharedObject> const object = _new_ptr<ISharedObject>(new CLockable);
    {
        Locker locker(object);
        EXPECT_FALSE(freeForOthers(object));
        locker.unlock();
        EXPECT_TRUE(freeForOthers(object));
        try {
            locker.unlock();
            FAIL() << "a second unlock passed";
        } catch (std::logic_error* error) {
            std::unique_ptr<std::logic_error> const owned(error);
            EXPECT_STREQ(error->what(), "unlock non locked object");
        }
        // Taken elsewhere: the Locker's end must not release it.
        object->lock();
    }
    EXPECT_FALSE(freeForOthers(object));
    object->unlock();
    {
        Locker locker(object);
    }
    EXPECT_TRUE(freeForOthers(object));
}

} // namespace
