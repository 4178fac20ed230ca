/*
 * Tests two sole owners: CPtrOwner deletes its object, while CExternPtrOwner ends it by calling
 * the object's own destroy(). Both helper types count their end in an int of the test, which must
 * outlive them.
 */
#include "support/assertion.h"
#include <zyl/zylutils/ptrowner.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>

namespace {

struct CConnection
{
    int* destroyed;
    void destroy()
    {
        ++*destroyed;
        delete this;
    }
};

struct CPlain
{
    int* deleted;
    ~CPlain() { ++*deleted; }
};

} // namespace

TEST(SoleOwners, ownerDeletesAndExternOwnerHandsBackToTheMaker)
{
    int deleted = 0;
    int destroyed = 0;
    {
        CPtrOwner<CPlain> plain(new CPlain { &deleted });
        CExternPtrOwner<CConnection> connection(new CConnection { &destroyed });
        EXPECT_EQ(plain->deleted, &deleted);
    }
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(destroyed, 1);
}

TEST(SoleOwners, emptyOwnersAssertOnAccessAndDieQuietly)
{
    EXPECT_EQ(failedAssertion([] {
        CPtrOwner<CPlain> empty;
        (void)empty->deleted;
    }).rfind("assert \"ptr() != 0\" at zyl/zylutils/ptrowner.h@", 0),
        0u);
    EXPECT_EQ(failedAssertion([] { CExternPtrOwner<CConnection> empty; }), "");
}

TEST(SoleOwners, anOwnedObjectThatRefillsItsOwnerFailsTheDestructorCheck)
{
    struct CRefiller
    {
        CPtrOwner<CRefiller>* owner;
        ~CRefiller()
        {
            // Runs while the owner is being deleted and puts a second object into it. That one has
            // a null owner, so the refilling stops after one round, but the destructor's check
            // then finds m_ptr set again.
            if (owner)
                owner->reset(new CRefiller { nullptr });
        }
    };
    std::string const text = failedAssertion([] {
        auto* owner = new CPtrOwner<CRefiller>;
        owner->reset(new CRefiller { owner });
        delete owner;
    });
    EXPECT_EQ(text.rfind("assert \"!m_ptr\" at zyl/zylutils/ptrowner.h@", 0), 0u);
}
