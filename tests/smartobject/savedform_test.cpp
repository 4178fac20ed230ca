#include "fakes/objects.h"

#include <weftline/serialize/variant.h>

#include <QDateTime>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>

using NSerialize::CNode;
using NSerialize::CNodePtr;
using NSerialize::LocalSerialize;
using NSerialize::ServerSerialize;

namespace {

CNodePtr newNode(QString const& a_tag = QStringLiteral("root"))
{
    return std::make_shared<CNode>(a_tag);
}

// A compact picture of a tree: tag "text"[children], for exact layout checks.
QString shape(CNodePtr const& a_node)
{
    QString text = a_node->tag();
    // Only a null text is left out; an empty text that is not null still prints as a pair of
    // quotes.
    if (!a_node->text().isNull())
        text += " \"" + a_node->text() + "\"";
    if (!a_node->isEmpty()) {
        QStringList children;
        // Children are printed in their stored order, so a comparison of shapes also checks the
        // order of nodes.
        for (CNodePtr const& child : *a_node)
            children << shape(child);
        text += "[" + children.join(", ") + "]";
    }
    return text;
}

QString childText(CNodePtr const& a_node, QString const& a_tag)
{
    CNodePtr const child = a_node->value(a_tag);
    // A null result can mean that the child is absent or that its own text is null.
    return child ? child->text() : QString();
}

CPropertiesContainerEx& setOf(Ptr<ISmartObject> const& a_object, QString const& a_name)
{
    // Asking for a set that does not exist yet creates it, so tests can give a new set its mode
    // this way. The cast is unchecked and relies on the object's sets being
    // CPropertiesContainerEx.
    return static_cast<CPropertiesContainerEx&>(a_object->properties(a_name));
}

Ptr<ISmartObject> objectWith(QString const& a_set, int a_mode, QString const& a_key, QVariant const& a_value)
{
    Ptr<ISmartObject> object = make<CTestObject>();
    // Turns the mode number into the two arguments: 0 gives (false, false), 1 gives (true, true)
    // and 2 gives (true, false).
    setOf(object, a_set).setSerializable(a_mode != 0, a_mode == 1);
    object->setPropertyValue(a_key, a_value, a_set);
    return object;
}

} // namespace

TEST(SavedForm, SetInModeTwoIsWrittenThenUnchanged)
{
    Ptr<ISmartObject> object = objectWith("a", 2, "k", 5);
    CNodePtr node = newNode();
    EXPECT_TRUE(object->saveProperties(ServerSerialize, node));
    EXPECT_EQ(shape(node), "root[PC[P[I \"5\", N \"k\"], name \"a\"]]");
    // The result tells whether the tree changed, not whether the set may be written, so a repeated
    // save returns false.
    EXPECT_FALSE(object->saveProperties(ServerSerialize, node));
    EXPECT_EQ(shape(node), "root[PC[P[I \"5\", N \"k\"], name \"a\"]]");
}

TEST(SavedForm, ChangedValueRewritesOnlyItsPropertyNode)
{
    Ptr<ISmartObject> object = objectWith("a", 2, "k", 5);
    object->setPropertyValue("j", QString("x"), "a");
    CNodePtr node = newNode();
    ASSERT_TRUE(object->saveProperties(ServerSerialize, node));
    CNodePtr const setNode = node->at(0);
    // Holds the node pointers from before the change, so the loop can tell an updated node from a
    // replaced one.
    QVector<CNodePtr> const before = setNode->children();
    object->setPropertyValue("k", 6, "a");
    EXPECT_TRUE(object->saveProperties(ServerSerialize, node));
    ASSERT_EQ(setNode->size(), before.size());
    for (int index = 0; index < before.size(); ++index) {
        EXPECT_EQ(setNode->at(index), before.at(index)) << "nodes keep their places";
        // Finds each property by its key instead of assuming an order. The name node matches
        // neither branch and is checked for its place only.
        if (childText(before.at(index), "N") == "k") {
            EXPECT_EQ(shape(setNode->at(index)), "P[I \"6\", N \"k\"]");
        } else if (before.at(index)->tag() == "P") {
            EXPECT_EQ(shape(setNode->at(index)), "P[S \"x\", N \"j\"]");
        }
    }
}

TEST(SavedForm, RemovedKeyRemovesItsNodeAndKeepsTheSetNode)
{
    Ptr<ISmartObject> object = objectWith("a", 2, "k", 5);
    CNodePtr node = newNode();
    object->saveProperties(ServerSerialize, node);
    object->properties("a").remove("k");
    EXPECT_TRUE(object->saveProperties(ServerSerialize, node));
    // The set is empty now, but its PC node was already in the tree and stays with its name.
    // Compare EmptySetCreatesNoSetNode, where no node existed before.
    EXPECT_EQ(shape(node), "root[PC[name \"a\"]]");
}

TEST(SavedForm, DefaultSetHasNoNameNodeAndLoadsBackIntoTheDefaultSet)
{
    Ptr<ISmartObject> object = objectWith(QString(), 2, "k", 5);
    CNodePtr node = newNode();
    object->saveProperties(ServerSerialize, node);
    EXPECT_EQ(shape(node), "root[PC[P[I \"5\", N \"k\"]]]");
    Ptr<ISmartObject> loaded = make<CTestObject>();
    loaded->loadProperties(node, ServerSerialize);
    // Without a set name, propertyValue() reads the default set, which is where a PC node without
    // a name child ends up.
    EXPECT_EQ(loaded->propertyValue("k"), QVariant(5));
}

TEST(SavedForm, ModeTable)
{
    struct Case
    {
        int mode;
        NSerialize::SerializeType kind;
        bool written;
    };
    // Mode 0 is not written for either kind, mode 1 for LocalSerialize only, and mode 2 for each
    // kind tried, including the bare value 3.
    Case const cases[] = {
        { 0, LocalSerialize, false },
        { 0, ServerSerialize, false },
        { 1, LocalSerialize, true },
        { 1, ServerSerialize, false },
        { 2, LocalSerialize, true },
        { 2, ServerSerialize, true },
        { 2, NSerialize::SerializeType(3), true },
        { 1, NSerialize::SerializeType(3), false },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " kind " << c.kind);
        Ptr<ISmartObject> object = objectWith("a", c.mode, "k", 5);
        CNodePtr node = newNode();
        EXPECT_EQ(object->saveProperties(c.kind, node), c.written);
        EXPECT_EQ(node->size(), c.written ? 1 : 0);
    }
}

TEST(SavedForm, SkippedSetKeepsItsEarlierNode)
{
    Ptr<ISmartObject> object = objectWith("a", 1, "k", 5);
    // The tree is built by hand with the value 4 while the object holds 5, so a rewrite of the
    // skipped set would show in the shape.
    CNodePtr node = newNode();
    CNodePtr stale = node->append("PC", QString());
    stale->append("P", QString())->append("I", "4");
    stale->at(0)->append("N", "k");
    stale->append("name", "a");
    QString const before = shape(node);
    EXPECT_FALSE(object->saveProperties(ServerSerialize, node));
    EXPECT_EQ(shape(node), before);
    // Mode 0 also skips the local kind, and being skipped does not delete the node that is there.
    setOf(object, "a").setSerializable(false, false);
    EXPECT_FALSE(object->saveProperties(LocalSerialize, node));
    EXPECT_EQ(shape(node), before);
}

TEST(SavedForm, EmptySetCreatesNoSetNode)
{
    Ptr<ISmartObject> object = make<CTestObject>();
    // Mode 2 would allow the set to be written; it is the lack of keys that keeps the node out.
    setOf(object, "a").setSerializable(true, false);
    CNodePtr node = newNode();
    EXPECT_FALSE(object->saveProperties(ServerSerialize, node));
    EXPECT_EQ(node->size(), 0);
}

TEST(SavedForm, ObjectWithoutSetsEmptiesTheNode)
{
    Ptr<ISmartObject> object = make<CTestObject>();
    CNodePtr node = newNode();
    node->append("other", "x");
    node->append("PC", QString());
    // With no sets at all, even the unrelated child "other" is removed. Once the object has a set,
    // such children stay, as the next test shows.
    EXPECT_TRUE(object->saveProperties(LocalSerialize, node));
    EXPECT_EQ(node->size(), 0);
    // Nothing is left to remove, so this save reports no change.
    EXPECT_FALSE(object->saveProperties(LocalSerialize, node));
}

TEST(SavedForm, UnmatchedAndRepeatedSetNodesGoOtherChildrenStay)
{
    Ptr<ISmartObject> object = objectWith("a", 2, "k", 5);
    CNodePtr node = newNode();
    node->append("keep", "x");
    CNodePtr earlier = node->append("PC", QString());
    earlier->append("name", "a");
    CNodePtr gone = node->append("PC", QString());
    gone->append("name", "gone");
    CNodePtr later = node->append("PC", QString());
    later->append("name", "a");
    EXPECT_TRUE(object->saveProperties(ServerSerialize, node));
    ASSERT_EQ(node->size(), 2);
    EXPECT_EQ(shape(node->at(0)), "keep \"x\"");
    // Of the two PC nodes named "a" the later one survives as the same node. Its name child was
    // there first, so the new P follows it.
    EXPECT_EQ(node->at(1), later);
    EXPECT_EQ(shape(later), "PC[name \"a\", P[I \"5\", N \"k\"]]");
}

TEST(SavedForm, RepeatedPropertyNodesKeepTheLater)
{
    Ptr<ISmartObject> object = objectWith("a", 2, "k", 5);
    CNodePtr node = newNode();
    object->saveProperties(ServerSerialize, node);
    CNodePtr setNode = node->at(0);
    CNodePtr duplicate = setNode->append("P", QString());
    duplicate->append("I", "5");
    duplicate->append("N", "k");
    // The value is still 5, yet the save returns true because it has to drop a node.
    EXPECT_TRUE(object->saveProperties(ServerSerialize, node));
    // The set node was P, name, P after the append. Removing the first P leaves the name in front.
    EXPECT_EQ(shape(setNode), "PC[name \"a\", P[I \"5\", N \"k\"]]");
    EXPECT_EQ(setNode->at(1), duplicate);
}

TEST(SavedForm, NewSetNodesComeInSetNameOrder)
{
    Ptr<ISmartObject> object = make<CTestObject>();
    // Created in the order b, a, c, so the sorted result cannot come from the order of creation.
    for (QString const& name : { QString("b"), QString("a"), QString("c") }) {
        setOf(object, name).setSerializable(true, false);
        object->setPropertyValue("k", name, name);
    }
    CNodePtr node = newNode();
    // A child that is already there keeps its place, and the new set nodes are added after it.
    node->append("first", QString());
    object->saveProperties(ServerSerialize, node);
    QStringList names;
    for (CNodePtr const& child : *node)
        names << (child->value("name") ? child->value("name")->text() : child->tag());
    EXPECT_EQ(names, QStringList({ "first", "a", "b", "c" }));
}

TEST(SavedForm, ValuesThatReadBackDifferentlyAreRewrittenEachTime)
{
    // A save compares with what the node reads back as, so a value that does not survive the trip
    // never counts as unchanged. The string list is the extreme case: it gets no value node at
    // all.
    QVariant const values[] = {
        3.14159265,
        QDateTime(QDate(2011, 3, 4), QTime(5, 6, 7, 890)),
        QVariant(QStringList { "no value node" }),
    };
    for (QVariant const& value : values) {
        SCOPED_TRACE(value.typeName());
        Ptr<ISmartObject> object = objectWith("a", 2, "k", value);
        CNodePtr node = newNode();
        EXPECT_TRUE(object->saveProperties(ServerSerialize, node));
        EXPECT_TRUE(object->saveProperties(ServerSerialize, node));
    }
}

// 64-bit and unsigned integers are kept whole, so they read back
// equal and a second save changes nothing.
TEST(SavedForm, WholeIntegersAreStable)
{
    // None of these fits a signed 32-bit integer: 2^40, 4000000000 (the limit is 2147483647) and
    // 2^63, which is one more than a signed 64-bit integer can hold.
    QVariant const values[] = { QVariant(qlonglong(1) << 40), QVariant(4000000000u), QVariant(qulonglong(1) << 63) };
    for (QVariant const& value : values) {
        SCOPED_TRACE(value.toString().toStdString());
        Ptr<ISmartObject> object = objectWith("a", 2, "k", value);
        CNodePtr node = newNode();
        EXPECT_TRUE(object->saveProperties(ServerSerialize, node));
        EXPECT_FALSE(object->saveProperties(ServerSerialize, node));
        Ptr<ISmartObject> loaded = make<CTestObject>();
        loaded->loadProperties(node, ServerSerialize);
        EXPECT_EQ(loaded->propertyValue("k", "a"), value);
    }
}

TEST(SavedForm, TypeWithoutValueNodeIsSavedAsKeyOnly)
{
    Ptr<ISmartObject> object = objectWith("a", 2, "k", QVariant(QStringList { "x" }));
    CNodePtr node = newNode();
    object->saveProperties(ServerSerialize, node);
    EXPECT_EQ(shape(node), "root[PC[P[N \"k\"], name \"a\"]]");
    Ptr<ISmartObject> loaded = make<CTestObject>();
    // Gives the load something it could overwrite; a P node with only a key leaves the 1 in place.
    loaded->setPropertyValue("k", 1, "a");
    loaded->loadProperties(node, ServerSerialize);
    EXPECT_EQ(loaded->propertyValue("k", "a"), QVariant(1));
}

TEST(SavedForm, LoadLeavesKeysWithTwoValueNodesOrNoneAsTheyWere)
{
    CNodePtr node = newNode();
    CNodePtr setNode = node->append("PC", QString());
    CNodePtr two = setNode->append("P", QString());
    // With two value nodes under one key neither is taken, so the 9 set below must survive, not
    // become 1 or 2.
    two->append("I", "1");
    two->append("I", "2");
    two->append("N", "two");
    setNode->append("P", QString())->append("N", "none");
    // A value without an N node has no key to be stored under, so the set still has one entry
    // after the load.
    setNode->append("P", QString())->append("I", "3");
    Ptr<ISmartObject> object = make<CTestObject>();
    object->setPropertyValue("two", 9);
    // Made after the first write, so the count covers the load alone.
    auto spy = spyProperties(object);
    object->loadProperties(node, LocalSerialize);
    EXPECT_EQ(object->propertyValue("two"), QVariant(9));
    EXPECT_FALSE(object->propertyValue("none").isValid());
    EXPECT_EQ(object->properties().size(), 1);
    EXPECT_EQ(spy->count(), 0);
}

TEST(SavedForm, LoadMergesAndEmitsOncePerProperty)
{
    Ptr<ISmartObject> source = make<CTestObject>();
    setOf(source, "a").setSerializable(true, false);
    source->setPropertyValue("x", 1, "a");
    source->setPropertyValue("y", QString("two"), "a");
    source->setPropertyValue("z", true, "a");
    CNodePtr node = newNode();
    source->saveProperties(ServerSerialize, node);
    Ptr<ISmartObject> target = make<CTestObject>();
    target->setPropertyValue("kept", 7, "a");
    auto spy = spyProperties(target);
    target->loadProperties(node, ServerSerialize);
    // One signal each for x, y and z. The key "kept" is not in the tree, so the load neither
    // removes nor signals it.
    EXPECT_EQ(spy->count(), 3);
    EXPECT_EQ(target->propertyValue("kept", "a"), QVariant(7));
    EXPECT_EQ(target->propertyValue("y", "a"), QVariant(QString("two")));
}

TEST(SavedForm, LoadRaisesTheModeByKind)
{
    struct Case
    {
        int before;
        NSerialize::SerializeType kind;
        int after;
    };
    // A load never lowers the mode. LocalSerialize lifts 0 to 1 and leaves 2 alone,
    // ServerSerialize lifts 0 and 1 to 2, and the values 0 and 5 change nothing.
    Case const cases[] = {
        { 0, LocalSerialize, 1 },
        { 1, LocalSerialize, 1 },
        { 2, LocalSerialize, 2 },
        { 0, ServerSerialize, 2 },
        { 1, ServerSerialize, 2 },
        { 0, NSerialize::SerializeType(0), 0 },
        { 1, NSerialize::SerializeType(5), 1 },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.before << " by " << c.kind);
        Ptr<ISmartObject> object = make<CTestObject>();
        CPropertiesContainerEx& set = setOf(object, "a");
        set.setSerializable(c.before != 0, c.before == 1);
        CNodePtr setNode = newNode("PC");
        setNode->append("name", "a");
        // The set's own load() takes the PC node itself, not its parent. The node holds no
        // properties, so a name alone is enough to raise the mode.
        set.load(setNode, c.kind);
        EXPECT_EQ(set.serializeMode(), c.after);
    }
}

TEST(SavedForm, LoadedFromKindOneIsThenSavedToKindOneOnly)
{
    CNodePtr node = newNode();
    CNodePtr setNode = node->append("PC", QString());
    CNodePtr property = setNode->append("P", QString());
    property->append("I", "5");
    property->append("N", "k");
    setNode->append("name", "a");
    Ptr<ISmartObject> object = make<CTestObject>();
    // Leaves the default set in mode 1, which is why the server save below writes nothing.
    object->loadProperties(node, LocalSerialize);
    CNodePtr local = newNode();
    CNodePtr server = newNode();
    EXPECT_TRUE(object->saveProperties(LocalSerialize, local));
    EXPECT_FALSE(object->saveProperties(ServerSerialize, server));
}

TEST(SavedForm, EveryChildOfTheNodeIsReadAsASetNode)
{
    CNodePtr node = newNode();
    // The tags "other" and "X" stand where PC and P normally do. Loading goes by position and by
    // the N and name children, so the set and its key are still found.
    CNodePtr odd = node->append("other", QString());
    CNodePtr property = odd->append("X", QString());
    property->append("S", "v");
    property->append("N", "k");
    odd->append("name", "odd");
    Ptr<ISmartObject> object = make<CTestObject>();
    object->loadProperties(node, ServerSerialize);
    EXPECT_EQ(object->propertyValue("k", "odd"), QVariant(QString("v")));
    // The set did not exist before, so the load both created it and raised its mode from 0 to 2.
    EXPECT_EQ(setOf(object, "odd").serializeMode(), 2);
}

TEST(SavedForm, LoadOfNullNodeDoesNothing)
{
    Ptr<ISmartObject> object = make<CTestObject>();
    auto spy = spyProperties(object);
    object->loadProperties(CNodePtr(), LocalSerialize);
    // Both entry points accept a null node, the object's and the set's own.
    setOf(object, "a").load(CNodePtr(), ServerSerialize);
    // A real node loaded with ServerSerialize would have raised this to 2.
    EXPECT_EQ(setOf(object, "a").serializeMode(), 0);
    EXPECT_EQ(spy->count(), 0);
}

// Counts what its sets tell as stored changes.
class CStoredChangeCounter : public CTestObject
{
public:
    // The sets call this on their owner; a test resets the count before each step it measures.
    void storedPropertiesChanged() override { ++told; }
    int told = 0;
};

// Every write to a set the local files store tells the owner once, by
// whatever path; a load, and a set no file stores, tell nothing.
TEST(SavedForm, StoredChangesTellTheOwner)
{
    Ptr<CStoredChangeCounter> const object = make<CStoredChangeCounter>();
    Ptr<CTestObject> const source = make<CTestObject>();
    source->setPropertyValue("k", 2, "s");
    CNodePtr node = newNode();
    struct Step
    {
        char const* name;
        std::function<void()> action;
        int told;
    };
    // The steps share one object and depend on their order: the first puts "s" in mode 1 and the
    // second in mode 2, so the writes that follow reach a stored set. The set "other" stays in
    // mode 0 and is silent.
    Step const steps[] = {
        { "a set switched to the local files", [&] { object->properties("s").setSerializable(true, true); }, 1 },
        { "switched to both kinds, the local files' still",
            [&] { object->properties("s").setSerializable(true, false); }, 0 },
        { "setPropertyValue", [&] { object->setPropertyValue("k", 1, "s"); }, 1 },
        { "the set's own setValue", [&] { object->properties("s").setValue("k", 3); }, 1 },
        { "the set's own remove", [&] { object->properties("s").remove("k"); }, 1 },
        { "the set's own clear", [&] { object->properties("s").clear(); }, 1 },
        { "copyAllProperties", [&] { object->copyAllProperties(source); }, 1 },
        { "a set no file stores", [&] { object->setPropertyValue("k", 1, "other"); }, 0 },
        { "clearPropertiesSet of a set no file stores", [&] { object->clearPropertiesSet("other"); }, 0 },
        { "loadProperties",
            [&] {
                // Saves first so that the load reads the object's own stored form; neither call
                // may tell the owner.
                object->saveProperties(LocalSerialize, node);
                object->loadProperties(node, LocalSerialize);
            },
            0 },
        { "clearPropertiesSet", [&] { object->clearPropertiesSet("s"); }, 1 },
    };
    for (Step const& step : steps) {
        SCOPED_TRACE(step.name);
        object->told = 0;
        step.action();
        EXPECT_EQ(object->told, step.told);
    }
}

TEST(SavedForm, UpdatePropertiesCounts)
{
    Ptr<ISmartObject> object = make<CTestObject>();
    auto spy = spyProperties(object);
    struct Step
    {
        char const* name;
        std::function<void()> action;
        int emitted;
    };
    CNodePtr node = newNode();
    // Each step builds on the ones before it. Property calls emit even when nothing changes:
    // writing the same value, removing an absent key and clearing the new, empty set "b" count one
    // each, while setting a flag that is already set counts none.
    Step const steps[] = {
        { "create a set",
            [&] {
                // Creating a set, as these two calls do, is not a change and emits nothing.
                object->properties("a");
                object->flags("a");
            },
            0 },
        { "propertyValue and flagState",
            [&] {
                object->propertyValue("k", "a");
                object->flagState("f", "a");
            },
            0 },
        { "setPropertyValue", [&] { object->setPropertyValue("k", 1, "a"); }, 1 },
        { "same value again", [&] { object->setPropertyValue("k", 1, "a"); }, 1 },
        { "remove absent", [&] { object->properties("a").remove("absent"); }, 1 },
        { "clear", [&] { object->properties("b").clear(); }, 1 },
        { "flag added", [&] { object->setFlagState("f", true, "a"); }, 1 },
        { "flag already set", [&] { object->setFlagState("f", true, "a"); }, 0 },
        { "saveProperties",
            [&] {
                // Without mode 2 the server save would write nothing, and the later load would
                // find no property to signal.
                setOf(object, "a").setSerializable(true, false);
                object->saveProperties(ServerSerialize, node);
            },
            0 },
        { "saveFlags and loadFlags",
            [&] {
                // Uses the tree that already holds the saved properties, and the next step still
                // reads "k" from it.
                object->saveFlags(ServerSerialize, node);
                object->loadFlags(node, ServerSerialize);
            },
            0 },
        { "loadProperties of one property", [&] { object->loadProperties(node, ServerSerialize); }, 1 },
        { "clearPropertiesSet", [&] { object->clearPropertiesSet("b"); }, 1 },
        { "clearFlagsSet", [&] { object->clearFlagsSet("a"); }, 1 },
    };
    for (Step const& step : steps) {
        SCOPED_TRACE(step.name);
        // Drops the signals of earlier steps, so each expected number stands for one step.
        spy->clear();
        step.action();
        EXPECT_EQ(spy->count(), step.emitted);
    }
}
