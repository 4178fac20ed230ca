/*
 * Checks the property and flag sets of smart objects: what they store, when they announce a
 * change, and whether they take part in saving. Changes through setValue, remove and clear call
 * notifyChange, while insert stays silent and lets a test prepare a set without disturbing the
 * count. Sets with an owner pass the announcement on as its updateProperties signal, which the
 * later tests watch with a spy.
 */
#include "fakes/objects.h"

#include <gtest/gtest.h>

namespace {

// A plain set that counts its announcements.
class CCountingSet : public CPropertiesContainer
{
public:
    void notifyChange() override { ++notified; }
    int notified = 0;
};

} // namespace

TEST(PropertiesContainer, NullValuesRemoveAndNotifyOnce)
{
    // An invalid variant, a null string and a null byte array all count as no value.
    QVariant const nullValues[] = { QVariant(), QVariant(QString()), QVariant(QByteArray()) };
    for (QVariant const& value : nullValues) {
        // typeName gives a null pointer for an invalid variant, which must not be turned into a
        // string.
        SCOPED_TRACE(value.typeName() ? value.typeName() : "invalid");
        CCountingSet set;
        set.insert("k", 1);
        set.setValue("k", value);
        EXPECT_FALSE(set.contains("k"));
        EXPECT_EQ(set.notified, 1);
    }
}

TEST(PropertiesContainer, EmptyStringIsStored)
{
    CCountingSet set;
    // Empty but not null, so unlike QString() it is stored instead of removing the key.
    set.setValue("k", QString(""));
    ASSERT_TRUE(set.contains("k"));
    EXPECT_EQ(set.value("k"), QVariant(QString("")));
    EXPECT_EQ(set.notified, 1);
}

TEST(PropertiesContainer, SameValueTwiceNotifiesTwice)
{
    CCountingSet set;
    set.setValue("k", 1);
    set.setValue("k", 1);
    // The new value is not compared with the old one, so listeners must expect announcements
    // without a change.
    EXPECT_EQ(set.notified, 2);
}

TEST(PropertiesContainer, RemoveAndClearAlwaysNotify)
{
    CCountingSet set;
    // Even removing an absent key announces, though it returns false.
    EXPECT_FALSE(set.remove("absent"));
    EXPECT_EQ(set.notified, 1);
    set.clear();
    EXPECT_EQ(set.notified, 2);
    set.insert("k", 1);
    EXPECT_TRUE(set.remove("k"));
    EXPECT_EQ(set.notified, 3);
}

TEST(PropertiesContainer, KeysAreCaseSensitive)
{
    CPropertiesContainer set;
    set.setValue("k", 1);
    set.setValue("K", 2);
    EXPECT_EQ(set.size(), 2);
}

TEST(PropertiesContainer, PlainSetsAreNeverSerializableAndHaveNoName)
{
    CPropertiesContainer set;
    set.setSerializable(true, false);
    EXPECT_FALSE(set.isSerializable(false));
    EXPECT_FALSE(set.isSerializable(true));
    EXPECT_TRUE(set.name().isEmpty());
    CFlagsContainer flags;
    EXPECT_TRUE(flags.name().isEmpty());
}

TEST(PropertiesContainer, SerializeModeTable)
{
    struct Case
    {
        bool serializable;
        bool kind1Only;
        int mode;
        bool forSameKind;
        bool forOtherKind;
    };
    // Mode 0 saves for neither kind, 1 for the same kind only, and 2 for both. Without
    // serializable, kind1Only has no effect.
    Case const cases[] = {
        { false, false, 0, false, false },
        { false, true, 0, false, false },
        { true, true, 1, true, false },
        { true, false, 2, true, true },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.serializable << " " << c.kind1Only);
        CPropertiesContainerEx set;
        // The name is needed for this table: an unnamed set in mode 0 answers true, as the next
        // test shows.
        set.setParent(nullptr, "named");
        set.setSerializable(c.serializable, c.kind1Only);
        EXPECT_EQ(set.serializeMode(), c.mode);
        EXPECT_EQ(set.isSerializable(false), c.forSameKind);
        EXPECT_EQ(set.isSerializable(true), c.forOtherKind);
    }
}

TEST(PropertiesContainer, UnnamedSetInModeZeroAnswersSerializable)
{
    CPropertiesContainerEx set;
    EXPECT_EQ(set.serializeMode(), 0);
    EXPECT_TRUE(set.isSerializable(false));
    EXPECT_TRUE(set.isSerializable(true));
}

TEST(PropertiesContainer, NamedSetsNotifyTheirOwner)
{
    Ptr<ISmartObject> object = make<CTestObject>();
    auto spy = spyProperties(object);
    CPropertiesContainer& set = object->properties("s");
    EXPECT_EQ(set.name(), "s");
    set.setValue("k", 1);
    set.remove("k");
    set.clear();
    // One signal for each of the three calls, including clear on a set that is already empty.
    EXPECT_EQ(spy->count(), 3);
    set.insert("silent", 1);
    EXPECT_EQ(spy->count(), 3);
}

TEST(PropertiesContainer, SetParentWithSameOwnerChangesOnlyTheName)
{
    Ptr<ISmartObject> object = make<CTestObject>();
    auto* owner = qobject_cast<_CSmartObjectEx*>(object->getQObject());
    auto spy = spyProperties(object);
    CPropertiesContainerEx set;
    set.setParent(owner, "first");
    set.setParent(owner, "second");
    EXPECT_EQ(set.name(), "second");
    set.setValue("k", 1);
    // One signal, not two: naming the same owner again must not connect it a second time.
    EXPECT_EQ(spy->count(), 1);
    set.setParent(nullptr, "third");
    set.setValue("k", 2);
    // Without an owner the set still takes the value but no longer signals, so the count stays at
    // 1.
    EXPECT_EQ(spy->count(), 1);
}

TEST(PropertiesContainer, CopiesKeepEntriesNameAndMode)
{
    Ptr<ISmartObject> object = make<CTestObject>();
    auto& set = static_cast<CPropertiesContainerEx&>(object->properties("s"));
    set.setSerializable(true, true);
    set.setValue("k", 1);
    CPropertiesContainerEx const copy = set;
    EXPECT_EQ(copy.name(), "s");
    EXPECT_EQ(copy.serializeMode(), 1);
    EXPECT_EQ(copy.value("k"), QVariant(1));
    // Copying into the base type keeps the entries but leaves the name behind.
    CPropertiesContainer const plain = set;
    EXPECT_TRUE(plain.name().isEmpty());
    EXPECT_EQ(plain.value("k"), QVariant(1));
}

TEST(FlagsContainer, QSetWritesAreSilentUntilNotifyChange)
{
    Ptr<ISmartObject> object = make<CTestObject>();
    auto spy = spyProperties(object);
    CFlagsContainer& flags = object->flags("v");
    EXPECT_EQ(flags.name(), "v");
    // A plain QSet insert goes around the announcement; callers that write this way must call
    // notifyChange themselves.
    flags.insert("x");
    EXPECT_EQ(spy->count(), 0);
    flags.notifyChange();
    EXPECT_EQ(spy->count(), 1);
    EXPECT_TRUE(object->flagState("x", "v"));
}
