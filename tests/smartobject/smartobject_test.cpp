/*
 * Covers smart objects apart from their saved form: the signals they declare, named property and
 * flag sets, copying between objects, and lifetime. Tests mostly act through ISmartObject and
 * count updateProperties emissions with a spy, which is made or cleared after the set-up so that
 * only the calls under test count. A set name selects a container, and a null or empty name
 * selects the default one. Objects are deleted through the event loop, so a lifetime test has to
 * run the deferred deletes before it looks at the outcome.
 */
#include "fakes/objects.h"

#include "support/assertion.h"

#include <QMetaMethod>
#include <QMetaObject>
#include <QPointer>

#include <gtest/gtest.h>

TEST(SmartObject, MetaObjectHasExactlyTheTwoSignalsInOrder)
{
    QMetaObject const& meta = _CSmartObjectEx::staticMetaObject;
    EXPECT_STREQ(meta.className(), "_CSmartObjectEx");
    // methodOffset skips what QObject declares, so 2 means the two signals and no slot or
    // invokable of the class's own.
    ASSERT_EQ(meta.methodCount() - meta.methodOffset(), 2);
    // Qt numbers methods by their order of declaration, so swapping the signals would change their
    // indexes.
    EXPECT_EQ(meta.method(meta.methodOffset()).methodSignature(), "updateChildren()");
    EXPECT_EQ(meta.method(meta.methodOffset() + 1).methodSignature(), "updateProperties()");
    EXPECT_EQ(meta.method(meta.methodOffset()).methodType(), QMetaMethod::Signal);
    // Equal count and offset mean that the class adds no Qt property to the inherited ones.
    EXPECT_EQ(meta.propertyCount(), meta.propertyOffset());
}

TEST(SmartObject, QObjectCastReachesTheInterface)
{
    Ptr<ISmartObject> object = make<CTestObject>();
    QObject* qobject = object->getQObject();
    // This cast works only if the interface is declared to Qt and listed by the class; otherwise
    // it gives null even though the C++ inheritance is there.
    EXPECT_EQ(qobject_cast<ISmartObject*>(qobject), object.get());
    EXPECT_NE(qobject->qt_metacast("_CSmartObjectEx"), nullptr);
    // Without a QObject parent, nothing but the reference count decides when the object ends.
    EXPECT_EQ(qobject->parent(), nullptr);
}

TEST(SmartObject, FlagStateOfMissingSetIsFalseAndCreatesNothing)
{
    Ptr<CTestObject> object = make<CTestObject>();
    auto spy = spyProperties(object);
    // Asked first, while no set exists, because flags() on a non-const object creates the set.
    EXPECT_FALSE(object->flagState("x", "view"));
    EXPECT_TRUE(object->flags("view").isEmpty());
    Ptr<CTestObject const> constant = object;
    EXPECT_TRUE(constant->flags("view").isEmpty());
    EXPECT_EQ(spy->count(), 0);
}

// Flags emit on a change only, unlike setPropertyValue, which emits on each call. Of the four
// calls the first and third change the state, so the count goes 1, 1, 2, 2.
TEST(SmartObject, SetFlagStateEmitsOnlyOnChange)
{
    Ptr<ISmartObject> object = make<CTestObject>();
    auto spy = spyProperties(object);
    object->setFlagState("x", true);
    object->setFlagState("x", true);
    EXPECT_EQ(spy->count(), 1);
    EXPECT_TRUE(object->flagState("x"));
    object->setFlagState("x", false);
    EXPECT_EQ(spy->count(), 2);
    object->setFlagState("x", false);
    EXPECT_EQ(spy->count(), 2);
    EXPECT_FALSE(object->flagState("x"));
}

// A null and an empty QString differ in isNull but compare equal, so both lead to the same set,
// for writing as well as reading.
TEST(SmartObject, NullAndEmptySetNamesAreTheDefaultSet)
{
    Ptr<ISmartObject> object = make<CTestObject>();
    object->setPropertyValue("k", 1, QString());
    EXPECT_EQ(object->propertyValue("k", QStringLiteral("")), QVariant(1));
    object->setFlagState("f", true, QStringLiteral(""));
    EXPECT_TRUE(object->flagState("f", QString()));
    // Comparing addresses shows one shared container, not two with equal content.
    EXPECT_EQ(&object->properties(QString()), &object->properties(QStringLiteral("")));
}

TEST(SmartObject, SetPropertyValueEmitsOncePerCall)
{
    Ptr<ISmartObject> object = make<CTestObject>();
    auto spy = spyProperties(object);
    // Even an invalid value for a key that was never there emits, since the call does not compare
    // old and new. The two equal calls below bring the count to 3.
    object->setPropertyValue("absent", QVariant());
    EXPECT_EQ(spy->count(), 1);
    object->setPropertyValue("k", 5);
    object->setPropertyValue("k", 5);
    EXPECT_EQ(spy->count(), 3);
    EXPECT_EQ(object->propertyValue("k"), QVariant(5));
    EXPECT_FALSE(object->propertyValue("k", "other").isValid());
}

TEST(SmartObject, PropertyValueNeverCreatesTheSet)
{
    Ptr<ISmartObject> object = make<CTestObject>();
    EXPECT_FALSE(object->propertyValue("k", "s").isValid());
    NSerialize::CNodePtr node = std::make_shared<NSerialize::CNode>("root");
    // Gives the save something to remove. If the read above had created a set, this child would
    // stay and the save would return false.
    node->append("stale", "x");
    // Without any set a save empties the node: proof that no set exists.
    EXPECT_TRUE(object->saveProperties(NSerialize::LocalSerialize, node));
}

TEST(SmartObject, ClearSetsEmitOnlyForExistingSets)
{
    Ptr<ISmartObject> object = make<CTestObject>();
    auto spy = spyProperties(object);
    object->clearPropertiesSet("none");
    object->clearFlagsSet("none");
    EXPECT_EQ(spy->count(), 0);
    object->setPropertyValue("k", 1, "s");
    object->setFlagState("f", true, "s");
    // Drops the two emissions of the set-up. The property set and the flag set share the name "s"
    // but are separate, so each has to be cleared by its own call.
    spy->clear();
    object->clearPropertiesSet("s");
    EXPECT_EQ(spy->count(), 1);
    EXPECT_FALSE(object->propertyValue("k", "s").isValid());
    object->clearFlagsSet("s");
    EXPECT_EQ(spy->count(), 2);
    EXPECT_FALSE(object->flagState("f", "s"));
}

TEST(SmartObject, SetReferenceStaysValidWhileOtherSetsAreMade)
{
    Ptr<ISmartObject> object = make<CTestObject>();
    CPropertiesContainer& first = object->properties("m");
    // Many insertions, so that a store which moves its elements as it grows would leave the first
    // reference dangling. Callers may hold such a reference, so sets must keep their addresses.
    for (int index = 0; index < 100; ++index)
        object->properties(QString::number(index));
    first.setValue("k", 1);
    EXPECT_EQ(object->propertyValue("k", "m"), QVariant(1));
}

TEST(SmartObject, CopyAllPropertiesMergesAndEmitsOncePerSourceSet)
{
    Ptr<ISmartObject> source = make<CTestObject>();
    source->setPropertyValue("k", 1);
    // Merely asking for the set creates it. It is empty but still counts as a source set, which
    // gives the second emission and an empty set in the target.
    source->properties("empty");
    Ptr<ISmartObject> target = make<CTestObject>();
    target->setPropertyValue("k", 2);
    target->setPropertyValue("j", 3);
    // The target's own mode of 2 must outlast the copy; the source set is at mode 0.
    target->properties().setSerializable(true, false);
    auto spy = spyProperties(target);
    target->copyAllProperties(source);
    EXPECT_EQ(spy->count(), 2);
    EXPECT_EQ(target->propertyValue("k"), QVariant(1));
    EXPECT_EQ(target->propertyValue("j"), QVariant(3));
    // The keys k and j: the source overwrites k with 1, and j, which it lacks, is kept.
    EXPECT_EQ(target->properties().size(), 2);
    EXPECT_TRUE(target->properties("empty").isEmpty());
    EXPECT_EQ(static_cast<CPropertiesContainerEx&>(target->properties()).serializeMode(), 2);
}

// A set that the copy creates starts at mode 0 whatever the source had, so copied properties are
// not saved until the target's set is made serializable.
TEST(SmartObject, CopyAllPropertiesDoesNotCopyTheMode)
{
    Ptr<ISmartObject> source = make<CTestObject>();
    source->properties("s").setSerializable(true, false);
    source->setPropertyValue("k", 1, "s");
    Ptr<ISmartObject> target = make<CTestObject>();
    target->copyAllProperties(source);
    EXPECT_EQ(static_cast<CPropertiesContainerEx&>(target->properties("s")).serializeMode(), 0);
}

// Each set is merged into itself here, so values and flags have to survive source and target being
// the same container.
TEST(SmartObject, CopyIntoItselfChangesNothing)
{
    Ptr<ISmartObject> object = make<CTestObject>();
    object->setPropertyValue("k", 1, "a");
    object->setFlagState("f", true, "b");
    object->copyAllProperties(object);
    object->copyAllFlags(object);
    EXPECT_EQ(object->propertyValue("k", "a"), QVariant(1));
    EXPECT_TRUE(object->flagState("f", "b"));
}

TEST(SmartObject, CopyAllFlagsUnitesAndCreatesEverySourceSet)
{
    Ptr<ISmartObject> source = make<CTestObject>();
    source->setFlagState("a", true, "one");
    source->flags("two");
    Ptr<ISmartObject> target = make<CTestObject>();
    target->setFlagState("b", true, "one");
    auto spy = spyProperties(target);
    target->copyAllFlags(source);
    // One emission per source set, so "two" counts although it brings no flag. This differs from
    // setFlagState, which is silent without a change.
    EXPECT_EQ(spy->count(), 2);
    EXPECT_TRUE(target->flagState("a", "one"));
    EXPECT_TRUE(target->flagState("b", "one"));
    EXPECT_TRUE(target->flags("two").isEmpty());
}

TEST(SmartObject, CopyFromNullFailsTheCheckCast)
{
    Ptr<ISmartObject> target = make<CTestObject>();
    // A null source is not taken as nothing to copy: it fails an assertion, whose text is checked
    // here.
    std::string const text = failedAssertion([&target] { target->copyAllProperties(Ptr<ISmartObject const>()); });
    EXPECT_NE(text.find("can't cast object in check cast"), std::string::npos) << text;
    EXPECT_NE(failedAssertion([&target] {
        target->copyAllFlags(Ptr<ISmartObject const>());
    }).find("can't cast object in check cast"),
        std::string::npos);
}

TEST(SmartObject, FlagsAreNeverSaved)
{
    Ptr<ISmartObject> object = make<CTestObject>();
    object->setFlagState("f", true);
    NSerialize::CNodePtr node = std::make_shared<NSerialize::CNode>("root");
    EXPECT_FALSE(object->saveFlags(NSerialize::LocalSerialize, node));
    EXPECT_EQ(node->size(), 0);
    auto spy = spyProperties(object);
    // Gives loadFlags a set node it could read, so that the silence is not just due to an empty
    // tree.
    node->append("PC", QString());
    object->loadFlags(node, NSerialize::LocalSerialize);
    EXPECT_EQ(spy->count(), 0);
}

// Properties, flags, clearing and a new parent all leave updateChildren silent, so a listener
// cannot rely on it to learn of these calls.
TEST(SmartObject, NoOperationEmitsUpdateChildren)
{
    Ptr<ISmartObject> object = make<CTestObject>();
    auto spy = spyChildren(object);
    object->setPropertyValue("k", 1);
    object->setFlagState("f", true);
    object->clearPropertiesSet();
    object->setParent(make<CTestObject>(), true);
    EXPECT_EQ(spy->count(), 0);
}

TEST(SmartObject, GoesAwayWhenTheLastReferenceGoes)
{
    Ptr<ISmartObject> object = make<CTestObject>();
    object->setPropertyValue("k", 1, "a");
    object->setFlagState("f", true, "b");
    // QPointer does not count as a reference and turns null once the object is destroyed, so it
    // can watch without keeping the object alive.
    QPointer<QObject> watch = object->getQObject();
    object = nullptr;
    EXPECT_FALSE(watch.isNull()) << "deleted later, by the event loop";
    // Dropping the last reference only queues the deletion; this carries it out.
    runDeferredDeletes();
    EXPECT_TRUE(watch.isNull());
}

TEST(SmartObject, SetsFilledInTheConstructorDoNotEndTheObject)
{
    Ptr<ISmartObject> object = make<CSelfFillingObject>();
    QPointer<QObject> watch = object->getQObject();
    // If references taken and dropped during construction had queued a deletion, it would happen
    // here. The assertion then stops the test before it uses a dead object.
    runDeferredDeletes();
    ASSERT_FALSE(watch.isNull());
    EXPECT_EQ(object->propertyValue("name", "info"), QVariant(QStringLiteral("self")));
    EXPECT_TRUE(object->flagState("ready"));
}
