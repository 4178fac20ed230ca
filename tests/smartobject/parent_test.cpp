/*
 * Checks the link from a child to its parent, which does not keep the parent alive. setParent
 * fills an empty link, and changes a filled one only when its second argument allows replacing;
 * the parent empties the link itself when its last reference goes. Dropping that reference only
 * posts the deletion, so the tests call runDeferredDeletes where the object must really be gone,
 * and can look at the state in between.
 */
#include "fakes/objects.h"

#include "support/assertion.h"

#include <QPointer>

#include <gtest/gtest.h>

TEST(SmartObjectParent, NullParentThenSetParentOnceWithoutReplace)
{
    Ptr<ISmartObject> p = make<CTestObject>();
    Ptr<ISmartObject> q = make<CTestObject>();
    Ptr<ISmartObject> child = make<CTestObject>();
    EXPECT_EQ(child->parent(), nullptr);
    EXPECT_TRUE(child->setParent(p, false));
    EXPECT_EQ(child->parent(), p);
    // Refused because the link is already filled; the false result goes with an unchanged parent.
    EXPECT_FALSE(child->setParent(q, false));
    EXPECT_EQ(child->parent(), p);
}

TEST(SmartObjectParent, ConstructorLinksTheParent)
{
    Ptr<ISmartObject> p = make<CTestObject>();
    Ptr<ISmartObject> child = make<CTestObject>(p);
    EXPECT_EQ(child->parent(), p);
    Ptr<ISmartObject const> constChild = child;
    EXPECT_EQ(constChild->parent().get(), p.get());
}

TEST(SmartObjectParent, ReplaceMovesTheLink)
{
    Ptr<ISmartObject> p = make<CTestObject>();
    Ptr<ISmartObject> q = make<CTestObject>();
    Ptr<ISmartObject> child = make<CTestObject>(p);
    EXPECT_TRUE(child->setParent(q, true));
    EXPECT_EQ(child->parent(), q);
    p = nullptr;
    runDeferredDeletes();
    // The replacement must also have removed the child from p, or p's end would empty a link that
    // now points to q.
    EXPECT_EQ(child->parent(), q) << "p no longer clears the link";
    q = nullptr;
    // Checked before the deferred deletions run: the link empties as the reference is dropped, not
    // when the object is deleted.
    EXPECT_EQ(child->parent(), nullptr) << "q does";
    runDeferredDeletes();
}

TEST(SmartObjectParent, NullWithReplaceEmptiesTheLink)
{
    Ptr<ISmartObject> p = make<CTestObject>();
    Ptr<ISmartObject> child = make<CTestObject>(p);
    EXPECT_TRUE(child->setParent(Ptr<ISmartObject>(), true));
    EXPECT_EQ(child->parent(), nullptr);
    // Succeeds without replace only because the link is really empty again.
    EXPECT_TRUE(child->setParent(p, false));
}

TEST(SmartObjectParent, SameParentWithReplaceRegistersNothingAgain)
{
    Ptr<ISmartObject> p = make<CTestObject>();
    Ptr<ISmartObject> child = make<CTestObject>(p);
    EXPECT_TRUE(child->setParent(p, true));
    // A second registration would be left dangling when the child goes.
    child = nullptr;
    runDeferredDeletes();
    p = nullptr;
    runDeferredDeletes();
}

TEST(SmartObjectParent, ParentIsNullAtOnceWhenItsLastReferenceGoes)
{
    Ptr<ISmartObject> p = make<CTestObject>();
    Ptr<ISmartObject> q = make<CTestObject>();
    Ptr<ISmartObject> child = make<CTestObject>(p);
    // A QPointer holds no reference and turns null when the QObject is deleted, so it shows the
    // moment of deletion without delaying it.
    QPointer<QObject> watch = p->getQObject();
    p = nullptr;
    EXPECT_FALSE(watch.isNull()) << "not deleted yet";
    EXPECT_EQ(child->parent(), nullptr);
    EXPECT_TRUE(child->setParent(q, false)) << "the dead parent's destroy() emptied the link";
    runDeferredDeletes();
    EXPECT_TRUE(watch.isNull());
}

TEST(SmartObjectParent, ChildDoesNotKeepItsParentAlive)
{
    Ptr<ISmartObject> p = make<CTestObject>();
    Ptr<ISmartObject> child = make<CTestObject>(p);
    QPointer<QObject> watch = p->getQObject();
    p = nullptr;
    runDeferredDeletes();
    EXPECT_TRUE(watch.isNull());
}

TEST(SmartObjectParent, WrongClassFailsEvenWhenRefused)
{
    Ptr<ITestParent> typed = make<CTestParent>();
    Ptr<ISmartObject> other = make<CTestObject>();
    Ptr<ISmartObject> child = make<CTypedChild>(typed);
    // The child already has a parent, so this call would be refused anyway; the class is checked
    // first, and the mismatch fails the assertion instead of returning false.
    std::string const text = failedAssertion([&] { child->setParent(other, false); });
    EXPECT_NE(text.find("can't cast object in check cast"), std::string::npos) << text;
    // Both sides are compared as ISmartObject pointers, since the address of the typed interface
    // within the object may differ.
    EXPECT_EQ(child->parent().get(), static_cast<ISmartObject*>(typed.get()));
    EXPECT_NE(failedAssertion([&] { child->setParent(other, true); }).find("can't cast"), std::string::npos);
    EXPECT_EQ(child->parent().get(), static_cast<ISmartObject*>(typed.get()));
}

TEST(SmartObjectParent, TypedParentAcceptsItsClass)
{
    Ptr<ITestParent> first = make<CTestParent>();
    Ptr<ITestParent> second = make<CTestParent>();
    Ptr<ISmartObject> child = make<CTypedChild>();
    EXPECT_TRUE(child->setParent(first, false));
    EXPECT_TRUE(child->setParent(second, true));
    EXPECT_EQ(child->parent().get(), static_cast<ISmartObject*>(second.get()));
}

TEST(SmartObjectParent, DestroyingTheChildFirstLeavesTheParentClean)
{
    Ptr<ISmartObject> p = make<CTestObject>();
    auto spy = spyChildren(p);
    Ptr<ISmartObject> child = make<CTestObject>(p);
    child = nullptr;
    runDeferredDeletes();
    // Neither linking the child in its constructor nor deleting it announces a change of children.
    EXPECT_EQ(spy->count(), 0);
    p = nullptr;
    // The parent goes last, when its former child no longer exists, so it must hold no trace of
    // it.
    runDeferredDeletes();
}
