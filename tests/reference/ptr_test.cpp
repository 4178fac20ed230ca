/*
 * Tests the counted pointer Ptr: taking the first reference, assigning, casting and the last
 * release. Failures are checked through failedAssertion(), which yields the assertion's text, and
 * lifetimes through a counter or flag that the destructors change. The last two tests look at the
 * gap between the count reaching zero and the object's end, once with a Qt object and once with
 * two threads.
 */
#include "fakes/counted.h"
#include "support/assertion.h"

#include <weftline/reference/check_cast.h>
#include <weftline/reference/ptr.h>

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <memory>
#include <stdexcept>
#include <thread>

namespace {

// A counted object whose constructor wrongly keeps a reference to itself.
class CSelfHolding : public NReference::CRefCounter
{
public:
    CSelfHolding()
        : m_self(this)
    {
    }
    Ptr<CSelfHolding> m_self;
};

} // namespace

TEST(Ptr, factoryTakesTheFirstReference)
{
    std::atomic<int> deaths { 0 };
    CCounted* raw = new CCounted(1, &deaths);
    // A new object starts at zero references, so it must go through _new_ptr before anything else
    // counts it.
    EXPECT_TRUE(raw->no_ref());
    {
        Ptr<ITestObject> object = _new_ptr<ITestObject>(raw);
        EXPECT_FALSE(object->no_ref());
        Ptr<ITestObject> copy = object;
        EXPECT_EQ(copy, object);
    }
    EXPECT_EQ(deaths, 1);
}

TEST(Ptr, firstReferenceOnAnObjectAlreadyHeldFailsWithItsText)
{
    CSelfHolding* raw = new CSelfHolding;
    // m_self has already raised the count to 1 during construction; the reference taken here makes
    // it 2, and the check for exactly 1 fails.
    std::string const text = failedAssertion([raw] { _new_ptr(raw); });
    EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^assert "ref_count == 1" at reference/ref_counter\.cpp@\d+$)"))
                    .match(QString::fromStdString(text))
                    .hasMatch())
        << text;
}

TEST(Ptr, assigningFromAPointerInsideTheOldObjectKeepsTheNewOneAlive)
{
    struct CNode : NReference::CRefCounter
    {
        explicit CNode(std::atomic<int>* a_deaths)
            : deaths(a_deaths)
        {
        }
        ~CNode() override { ++*deaths; }
        std::atomic<int>* deaths;
        Ptr<CNode> next;
    };
    std::atomic<int> deaths { 0 };
    Ptr<CNode> head = _new_ptr(new CNode(&deaths));
    head->next = _new_ptr(new CNode(&deaths));
    CNode* second = head->next.get();

    // The right-hand pointer lies inside the node that this assignment releases, and it is the
    // only reference to the second node. The new target must be counted before the old one is let
    // go, or both nodes would die here and deaths would be 2.
    head = head->next;
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(head.get(), second);

    // Self-assignment needs the same order: releasing first would drop the sole reference.
    head = head;
    EXPECT_EQ(deaths, 1);
    head = nullptr;
    EXPECT_EQ(deaths, 2);
}

TEST(Ptr, castsOnNullAndOnWrongTypes)
{
    Ptr<NReference::IWeakTarget> none;
    Ptr<NReference::IWeakTarget> other = _new_ptr<NReference::IWeakTarget>(new COther);
    Ptr<NReference::IWeakTarget> counted = _new_ptr<NReference::IWeakTarget>(new CCounted(5));

    EXPECT_FALSE(dyn_cast<ITestObject>(none));
    EXPECT_FALSE(dyn_cast<ITestObject>(other));
    EXPECT_EQ(dyn_cast<ITestObject>(counted)->id(), 5);
    EXPECT_EQ(check_cast<ITestObject>(counted)->id(), 5);

    // The text stops before the line number; rfind(castFailure, 0) == 0 then means "starts with".
    std::string const castFailure = "assert \"can't cast object in check cast\" at weftline/reference/ptr.h@";
    EXPECT_EQ(failedAssertion([&] { check_cast<ITestObject>(none); }).rfind(castFailure, 0), 0u);
    EXPECT_EQ(failedAssertion([&] { check_cast<ITestObject>(other); }).rfind(castFailure, 0), 0u);

    NReference::IWeakTarget* nullRaw = nullptr;
    // A null raw pointer passes through as null, whereas a null Ptr fails the check above.
    EXPECT_FALSE(check_cast<ITestObject>(nullRaw));
    EXPECT_EQ(failedAssertion([&] { check_cast<ITestObject>(other.get()); }).rfind(castFailure, 0), 0u);

    EXPECT_EQ(check_cast<ITestObject*>(counted.get())->id(), 5);
    EXPECT_EQ(failedAssertion([&] { check_cast<ITestObject*>(other.get()); }),
        failedAssertion([&] { check_cast<ITestObject*>(other.get()); }));
    EXPECT_NE(failedAssertion([&] { check_cast<ITestObject*>(other.get()); }).find("weftline/reference/check_cast.h@"),
        std::string::npos);
}

TEST(Ptr, lastReleaseOfAQtObjectDefersTheDeletion)
{
    bool deleted = false;
    Ptr<ITestObject> object = _new_ptr<ITestObject>(new CQtCounted(&deleted));
    weak_link<ITestObject> link(object);
    object = nullptr;

    EXPECT_FALSE(deleted);
    // The link is already cut at the last release, though the destructor has yet to run in
    // runDeferredDeletes().
    EXPECT_FALSE(*link);
    EXPECT_TRUE(link.empty());
    runDeferredDeletes();
    EXPECT_TRUE(deleted);
}

TEST(Ptr, referenceTakenBeforeTheLastReferenceCheckKeepsTheObject)
{
    std::atomic<int> deaths { 0 };
    Ptr<CCounted> object = _new_ptr(new CCounted(1, &deaths));
    CCounted* raw = object.get();

    // While this thread holds the lock, the releaser can bring the count to zero but can't
    // complete its death check. That keeps raw usable for the loop and for addRef() below.
    NReference::_ref_lock();
    std::thread releaser([&object] { object = nullptr; });
    while (!raw->no_ref())
        std::this_thread::yield();
    // What a weak container does under the lock: it hands out a new reference.
    raw->addRef();
    NReference::_ref_unlock();
    // Joining first makes sure the releaser has decided about the object before deaths is read.
    releaser.join();

    EXPECT_EQ(deaths, 0);
    // adoptAdded() takes over the reference from addRef() without adding another, so clearing
    // revived brings the count to zero.
    Ptr<CCounted> revived = Ptr<CCounted>::adoptAdded(raw);
    EXPECT_EQ(revived->id(), 1);
    revived = nullptr;
    EXPECT_EQ(deaths, 1);
}
