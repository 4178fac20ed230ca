// The trees of a Zyl account's property files.
#include "fakes/storage_world.h"
#include "support/qt_printers.h"
#include "support/recording_sink.h"
#include "tree.h"
#include <weftline/logger/levels.h>
#include <zyl/kernel/iaccount.h>
#include <zyl/kernel/izylcontactgroup.h>

#include <gtest/gtest.h>

namespace {

using NAccountsPlugins::CZylAccountSerailizator;

// Checks the separate property trees that the serializer keeps for each kind of object: how nodes
// are added, how a tree of the wrong kind is handled, and how values travel through text and back.
// The tests work on m_propertyRoots directly, so no property file has to be written. A kind must
// be loaded or skipped before it can be saved, and a save answers true only when it changed the
// tree.
QString const kPropertySet = QStringLiteral("cl");

class PropertyFilesTest : public ::testing::Test
{
protected:
    // Skipping stands in for loading a new profile: it marks every kind as ready, so the tests can
    // save at once. The loop counts through the enum and so needs its values from ZylAccountObject
    // to ContactsObject to be consecutive. The log is drained last, leaving only the records of
    // the test itself.
    PropertyFilesTest()
        : world(disk)
        , serializer(world.serializer(NSerialize::LocalSerialize))
    {
        serializer->skipLoad();
        for (int kind = CZylAccountSerailizator::ZylAccountObject; kind <= CZylAccountSerailizator::ContactsObject;
             ++kind)
            serializer->skipLoadProperties(CZylAccountSerailizator::ObjectType(kind));
        logRecords().take();
    }

    NSerialize::CNodePtr root(CZylAccountSerailizator::ObjectType a_type) const
    {
        // A kind without a tree gives a null pointer here and adds no entry to the map.
        return serializer->m_propertyRoots.value(a_type);
    }

    // The order matters: the world is built on the disk and the serializer comes from the world,
    // and they are destroyed in reverse.
    StorageDisk disk;
    StorageWorld world;
    std::unique_ptr<CZylAccountSerailizator> serializer;
};

TEST_F(PropertyFilesTest, ANewAccountGetsItsNodeAtTheEnd)
{
    world.addAccount(QStringLiteral("fake://"), QStringLiteral("1001"));
    EXPECT_TRUE(serializer->saveProperties(CZylAccountSerailizator::AccountsObject));
    EXPECT_FALSE(serializer->saveProperties(CZylAccountSerailizator::AccountsObject));
    world.addAccount(QStringLiteral("fake://"), QStringLiteral("1000"));
    EXPECT_TRUE(serializer->saveProperties(CZylAccountSerailizator::AccountsObject));
    // 1001 stays ahead of 1000: a new node is appended, not sorted in by id.
    EXPECT_EQ(shape(root(CZylAccountSerailizator::AccountsObject)),
        QStringLiteral("accounts(account(id=fake://1001 properties flags) account(id=fake://1000 properties flags))"));
}

TEST_F(PropertyFilesTest, AFileOfAnotherKindIsRefusedAndReplacedByAFreshTree)
{
    world.addGroup(QStringLiteral("Друзья"));
    serializer->m_propertyRoots.insert(CZylAccountSerailizator::GroupsObject, node(QStringLiteral("accounts")));
    // The fixture's serializer has already skipped every kind. A second one, with nothing skipped,
    // is needed for the load to look at the wrong root.
    auto const fresh = world.serializer(NSerialize::LocalSerialize);
    fresh->m_propertyRoots = serializer->m_propertyRoots;
    EXPECT_FALSE(fresh->loadProperties(CZylAccountSerailizator::GroupsObject));
    EXPECT_EQ(logRecords().take(mlog::LL_ERROR),
        std::vector<std::wstring>({ L"load properties for groupserror:not groups node" }));
    EXPECT_FALSE(fresh->saveProperties(CZylAccountSerailizator::GroupsObject)) << "a kind not loaded is not saved";

    fresh->skipLoadProperties(CZylAccountSerailizator::GroupsObject);
    EXPECT_TRUE(fresh->saveProperties(CZylAccountSerailizator::GroupsObject));
    NSerialize::CNodePtr const groups = fresh->m_propertyRoots.value(CZylAccountSerailizator::GroupsObject);
    EXPECT_EQ(groups->tag(), QStringLiteral("groups"));
    EXPECT_TRUE(shape(groups).contains(QStringLiteral("group(id=Друзья properties flags)")));
}

TEST_F(PropertyFilesTest, TheSetOfTheIncomingGroupSurvivesASaveAndAReload)
{
    Ptr<IZylContactGroup> const incoming = world.zylAccount->incomGroup();
    incoming->properties(kPropertySet).setSerializable(true, true);
    incoming->setPropertyValue(QStringLiteral("expanded"), true, kPropertySet);
    incoming->setPropertyValue(QStringLiteral("order"), 3, kPropertySet);
    EXPECT_TRUE(serializer->saveProperties(CZylAccountSerailizator::GroupsObject));
    QByteArray const text = contactListText(root(CZylAccountSerailizator::GroupsObject));

    // The same group object is read into later, so its values are changed first; otherwise the
    // checks would pass even if the load did nothing.
    incoming->setPropertyValue(QStringLiteral("expanded"), false, kPropertySet);
    incoming->setPropertyValue(QStringLiteral("order"), 0, kPropertySet);
    auto const reader = world.serializer(NSerialize::LocalSerialize);
    reader->m_propertyRoots.insert(CZylAccountSerailizator::GroupsObject, contactListTree(text));
    ASSERT_TRUE(reader->loadProperties(CZylAccountSerailizator::GroupsObject));
    EXPECT_EQ(incoming->propertyValue(QStringLiteral("expanded"), kPropertySet), QVariant(true));
    EXPECT_EQ(incoming->propertyValue(QStringLiteral("order"), kPropertySet), QVariant(3));
    // The values just read equal those in the tree, so there is nothing to write.
    EXPECT_FALSE(reader->saveProperties(CZylAccountSerailizator::GroupsObject));
}

TEST_F(PropertyFilesTest, TheContactsKindIsNeverWritten)
{
    EXPECT_FALSE(serializer->saveProperties(CZylAccountSerailizator::ContactsObject));
    EXPECT_FALSE(root(CZylAccountSerailizator::ContactsObject));
    // Loading succeeds although this kind has no tree, so its absence does not count as a failure.
    EXPECT_TRUE(serializer->loadProperties(CZylAccountSerailizator::ContactsObject));
}

} // namespace
