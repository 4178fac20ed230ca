// A whole profile saved, turned into the controller's text and loaded into
// a fresh kernel, and the frame of saving and loading.
#include "fakes/storage_world.h"
#include "heapinuse.h"
#include "support/qt_printers.h"
#include "support/recording_sink.h"
#include "tags.h"
#include "tree.h"
#include "zylaccount.h"
#include <weftline/application/time_seam.h>
#include <weftline/logger/levels.h>
#include <weftline/serialize/flattree.h>
#include <weftline/serialize/xml.h>
#include <weftline/serialize/xmlread.h>
#include <weftline/serialize/xmlstream.h>
#include <zyl/kernel/iaccount.h>
#include <zyl/kernel/icontact.h>
#include <zyl/kernel/izylcontact.h>
#include <zyl/kernel/izylcontactgroup.h>
#include <zyl/protocol/protocolproperties.h>

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDomDocument>
#include <QXmlStreamReader>

#include <algorithm>
#include <functional>
#include <limits>

namespace {

using NAccountsPlugins::CZylAccountSerailizator;

// Checks that a profile survives the way from kernel objects through a node tree and text into
// another kernel, and that what must not leave the machine or reach the log does not. A typical
// test builds a StorageWorld, calls skipLoad and save, and takes the text from m_root. A second
// world then gets that text as its m_root, loads it and is compared. A save that answers false is
// itself a check: the tree already matches the objects. Local and server serializers are made from
// the same world but write different content.
qlonglong const kRoundTripLong = 1099511627776LL;
// The value is 2^64 - 1, or 18446744073709551615. It does not fit a signed 64-bit number, so
// reading it through one would show as a change.
qulonglong const kRoundTripUnsigned = std::numeric_limits<qulonglong>::max();
QString const kRoundTripPassword = QStringLiteral("пароль-1");
QString const kRoundTripProxyPassword = QStringLiteral("прокси-секрет");

// The profile of the round trip: "Иван Петров" with an account on each
// protocol, two groups and three Zyl contacts over both accounts.
void buildRoundTripProfile(StorageWorld& a_world)
{
    a_world.zylAccount->setPureCaption(QStringLiteral("Иван Петров"));
    a_world.zylAccount->setStatus(ContactStatus::Away);
    a_world.zylAccount->setXStatus(5, QStringLiteral("Обед"), QStringLiteral("Скоро вернусь"));
    a_world.zylAccount->setPropertyValue(QStringLiteral("width"), kRoundTripUnsigned, QStringLiteral("cl"));
    a_world.zylAccount->properties(QStringLiteral("cl")).setSerializable(true, true);

    Ptr<IAccount> const fake = a_world.addAccount(QStringLiteral("fake://"), QStringLiteral("1001"));
    fake->setPureCaption(QStringLiteral("Рабочий ICQ"));
    fake->setPassword(kRoundTripPassword);
    // The last argument marks the setting as local: "server" is expected to be missing from the
    // service copy, while "port" and "quota" are not marked.
    fake->setSetting(QStringLiteral("server"), QStringLiteral("login.fake"), true);
    fake->setSetting(QStringLiteral("port"), 5190, false);
    fake->setSetting(QStringLiteral("quota"), kRoundTripLong, false);
    // Not marked local, yet it still has to stay out of the service copy and must not be readable
    // in the local text.
    fake->setSetting(NZylNetwork::accountProxyPass, kRoundTripProxyPassword, false);
    Ptr<IAccount> const mail = a_world.addAccount(QStringLiteral("fakemail://"), QStringLiteral("ivan@fake.mail"));
    mail->setPureCaption(QStringLiteral("Почта"));

    Ptr<IZylContactGroup> const friends = a_world.addGroup(QStringLiteral("Друзья"));
    Ptr<IZylContactGroup> const work = a_world.addGroup(QStringLiteral("Работа"));
    Ptr<IContact> const petr = a_world.addContact(fake, QStringLiteral("2001"), { friends });
    // Passing the first contact's Zyl contact merges the two. The four contacts made here
    // therefore give three Zyl contacts: the merged pair, 2002 and boss.
    a_world.addContact(mail, QStringLiteral("petr@fake.mail"), { friends }, petr->zylContact());
    // One contact in two groups, so membership has to be kept as a list.
    Ptr<IContact> const olga = a_world.addContact(fake, QStringLiteral("2002"), { friends, work });
    olga->setPureCaption(QStringLiteral("Ольга"));
    olga->loadVCard(node(QStringLiteral("vCard"), { QStringLiteral("NICKNAME=Оля") }));
    a_world.addContact(mail, QStringLiteral("boss@fake.mail"), { work })
        ->zylContact()
        ->setPureCaption(QStringLiteral("Начальник"));
}

// Every node of the tree, depth first.
void collectNodes(NSerialize::CNodePtr const& a_node, QList<NSerialize::CNodePtr>& a_nodes)
{
    // The parent goes in before its children, so the given node is always the first entry.
    a_nodes << a_node;
    for (NSerialize::CNodePtr const& child : *a_node)
        collectNodes(child, a_nodes);
}

// Gives the tags of the direct children only, in tree order, so a comparison checks both which
// sections exist and how they are ordered.
QStringList rootChildren(NSerialize::CNodePtr const& a_root)
{
    QStringList tags;
    for (NSerialize::CNodePtr const& child : *a_root)
        tags << child->tag();
    return tags;
}

class SerializerRoundTripTest : public ::testing::Test
{
protected:
    // Drops records left from earlier work, so that tests counting or searching the log see only
    // their own.
    SerializerRoundTripTest() { logRecords().take(); }

    // Saves a new profile of the world and answers the controller's text.
    static QByteArray saveNew(CZylAccountSerailizator& a_serializer)
    {
        // Without the skip, save would write nothing, as the serializer takes an unloaded profile
        // as not ready.
        a_serializer.skipLoad();
        EXPECT_TRUE(a_serializer.save());
        return contactListText(a_serializer.m_root);
    }

    static int countStarting(std::vector<std::wstring> const& a_lines, std::wstring const& a_start)
    {
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test that does not scan the whole line.
        return int(std::count_if(
            a_lines.begin(), a_lines.end(), [&](std::wstring const& a_line) { return a_line.rfind(a_start, 0) == 0; }));
    }

    // Outlives the worlds a test builds on it, so a second world works on the same disk as the
    // first.
    StorageDisk disk;
};

TEST_F(SerializerRoundTripTest, AProfileReadBackIntoAFreshKernelSavesTheSameText)
{
    QByteArray text;
    QByteArray properties;
    {
        // The block ends the first world before the fresh one is built; only the two texts are
        // carried over.
        StorageWorld world(disk);
        buildRoundTripProfile(world);
        auto const serializer = world.serializer(NSerialize::LocalSerialize);
        text = saveNew(*serializer);
        serializer->skipLoadProperties(CZylAccountSerailizator::ZylAccountObject);
        EXPECT_TRUE(serializer->saveProperties(CZylAccountSerailizator::ZylAccountObject));
        properties = contactListText(serializer->m_propertyRoots.value(CZylAccountSerailizator::ZylAccountObject));
        EXPECT_FALSE(serializer->save()) << "a second save finds nothing changed";
    }
    // The texts are UTF-8, so the Cyrillic passwords have to be encoded the same way for the
    // search to mean anything.
    EXPECT_FALSE(text.contains(kRoundTripPassword.toUtf8()));
    EXPECT_FALSE(text.contains(kRoundTripProxyPassword.toUtf8())) << "the proxy password lies sealed";
    EXPECT_TRUE(text.contains(QByteArrayLiteral("1099511627776")));
    EXPECT_TRUE(properties.contains(QByteArrayLiteral("18446744073709551615")));

    StorageWorld fresh(disk);
    auto const serializer = fresh.serializer(NSerialize::LocalSerialize);
    serializer->m_root = contactListTree(text);
    ASSERT_TRUE(serializer->load());
    serializer->m_propertyRoots.insert(CZylAccountSerailizator::ZylAccountObject, contactListTree(properties));
    ASSERT_TRUE(serializer->loadProperties(CZylAccountSerailizator::ZylAccountObject));
    // Gives the set the same serializable mark it had in the first world, so that the final
    // saveProperties compares like with like.
    fresh.zylAccount->properties(QStringLiteral("cl")).setSerializable(true, true);

    Ptr<IAccount> const fake = fresh.zylAccount->accountById(QStringLiteral("fake://1001"));
    ASSERT_TRUE(fake);
    // Neither password is readable in the text, so these two matches show that the stored form can
    // be turned back.
    EXPECT_EQ(fake->password(), kRoundTripPassword);
    EXPECT_EQ(fake->setting(NZylNetwork::accountProxyPass), QVariant(kRoundTripProxyPassword));
    EXPECT_EQ(fake->setting(QStringLiteral("quota")).toLongLong(), kRoundTripLong);
    EXPECT_EQ(fresh.zylAccount->propertyValue(QStringLiteral("width"), QStringLiteral("cl")).toULongLong(),
        kRoundTripUnsigned);
    int zylContacts = 0;
    for (Ptr<IIterator<IZylContact>> it = fresh.zylAccount->zylContacts(); it->isValid(); it->next())
        ++zylContacts;
    EXPECT_EQ(zylContacts, 3);

    // The load must leave objects that produce the very nodes they were read from. A default
    // filled in or a number that changed type would make this save answer true.
    EXPECT_FALSE(serializer->save()) << "the tree read back matches the objects";
    EXPECT_EQ(contactListText(serializer->m_root).toStdString(), text.toStdString());
    EXPECT_FALSE(serializer->saveProperties(CZylAccountSerailizator::ZylAccountObject))
        << "an unsigned 64-bit value read back is no change";
}

// The text of a tree as the files' writers make it: packed nodes read as
// they are.
QByteArray flatText(NSerialize::CNodePtr const& a_root)
{
    return NSerialize::xmlUtf8(NSerialize::CFlatTree(a_root));
}

// The local list and the service's copy keep their long lists packed whole
// between saves, no node for an item: saved again unchanged, in steps or at
// once, and after a change, each gives the text a tree of nodes gives, with
// the tags this version does not know.
TEST_F(SerializerRoundTripTest, TheListsKeptWholeBetweenSavesGiveTheSameText)
{
    for (NSerialize::SerializeType const type : { NSerialize::ServerSerialize, NSerialize::LocalSerialize }) {
        SCOPED_TRACE(int(type));
        StorageDisk typeDisk;
        StorageWorld world(typeDisk);
        buildRoundTripProfile(world);
        auto const serializer = world.serializer(type);
        serializer->skipLoad();
        EXPECT_TRUE(serializer->save());
        QStringList const lists { QStringLiteral("zyl_contacts"), QStringLiteral("contacts") };
        auto const keptWhole = [&] {
            return std::all_of(lists.begin(), lists.end(),
                [&](QString const& a_list) { return serializer->m_root->value(a_list)->isPacked(); });
        };
        EXPECT_TRUE(keptWhole());
        for (QString const& list : lists) {
            for (NSerialize::CNodePtr const& item : *serializer->m_root->value(list))
                item->append(QStringLiteral("later_field"), QStringLiteral("Поле"));
        }
        serializer->m_root->append(QStringLiteral("later_list"), QString())
            ->append(QStringLiteral("item"), QStringLiteral("1"));
        QByteArray const text = flatText(serializer->m_root);
        EXPECT_EQ(text.count("<later_field>"), 7);

        auto const saveInSteps = [&] {
            bool changed = false;
            for (int section = 0; section < CZylAccountSerailizator::kSaveSections; ++section) {
                CZylAccountSerailizator::SectionStep step;
                do {
                    step = serializer->saveSectionStep(section);
                } while (!step.done);
                changed = step.changed || changed;
            }
            return changed;
        };
        EXPECT_FALSE(saveInSteps());
        EXPECT_TRUE(keptWhole());
        EXPECT_EQ(flatText(serializer->m_root).toStdString(), text.toStdString());
        EXPECT_FALSE(serializer->save());
        EXPECT_TRUE(keptWhole());
        EXPECT_EQ(flatText(serializer->m_root).toStdString(), text.toStdString());

        world.zylAccount->contactById(QStringLiteral("fake://2002#1001"))->setPureCaption(QStringLiteral("Ольга Н."));
        EXPECT_TRUE(saveInSteps());
        EXPECT_TRUE(keptWhole());
        QByteArray expected = text;
        expected.replace(QStringLiteral(">Ольга<").toUtf8(), QStringLiteral(">Ольга Н.<").toUtf8());
        ASSERT_NE(expected, text);
        EXPECT_EQ(flatText(serializer->m_root).toStdString(), expected.toStdString());
        EXPECT_EQ(
            contactListText(serializer->m_root), contactListText(contactListTree(contactListText(serializer->m_root))))
            << "a tree of nodes reads the same";
    }
}

// The Zyl contacts' properties, packed whole after a save, are the same text
// at the next save, in steps, and after a change.
TEST_F(SerializerRoundTripTest, ThePropertiesKeptWholeGiveTheSameText)
{
    StorageWorld world(disk);
    buildRoundTripProfile(world);
    auto const local = world.serializer(NSerialize::LocalSerialize);
    local->skipLoad();
    auto const kind = CZylAccountSerailizator::ZylContactsObject;
    local->skipLoadProperties(kind);
    Ptr<IZylContact> const zyl = world.zylAccount->contactById(QStringLiteral("fake://2002#1001"))->zylContact();
    zyl->properties(QStringLiteral("cl")).setSerializable(true, true);
    zyl->setPropertyValue(QStringLiteral("note"), QStringLiteral("да"), QStringLiteral("cl"));
    EXPECT_TRUE(local->saveProperties(kind));
    EXPECT_TRUE(local->m_propertyRoots.value(kind)->isPacked());
    QByteArray const first = flatText(local->m_propertyRoots.value(kind));
    CZylAccountSerailizator::SectionStep step;
    do {
        step = local->savePropertiesStep(kind);
    } while (!step.done);
    EXPECT_FALSE(step.changed);
    EXPECT_TRUE(local->m_propertyRoots.value(kind)->isPacked());
    EXPECT_EQ(flatText(local->m_propertyRoots.value(kind)).toStdString(), first.toStdString());

    zyl->setPropertyValue(QStringLiteral("note"), QStringLiteral("нет"), QStringLiteral("cl"));
    EXPECT_TRUE(local->saveProperties(kind));
    QByteArray expected = first;
    expected.replace(QStringLiteral(">да<").toUtf8(), QStringLiteral(">нет<").toUtf8());
    ASSERT_NE(expected, first);
    EXPECT_EQ(flatText(local->m_propertyRoots.value(kind)).toStdString(), expected.toStdString());
}

// Lists longer than a save's slice, changed amid the steps of the service's
// copy and of the properties (a caption, a property, a contact added): each
// kept-whole tree, once the next save is over, gives the text a tree made
// whole from the same objects gives.
TEST_F(SerializerRoundTripTest, ListsLongerThanASliceChangedAmidTheStepsGiveTheTextOfAWholeTree)
{
    StorageWorld world(disk);
    Ptr<IAccount> const fake = world.addAccount(QStringLiteral("fake://"), QStringLiteral("1001"));
    Ptr<IZylContactGroup> const group = world.addGroup(QStringLiteral("Друзья"));
    int const count = int(CZylAccountSerailizator::kSaveSlice) * 2 + 300;
    QList<Ptr<IContact>> contacts;
    for (int index = 0; index < count; ++index)
        contacts << world.addContact(fake, QString::number(100000 + index), { group });
    auto const kind = CZylAccountSerailizator::ZylContactsObject;
    for (Ptr<IContact> const& contact : contacts)
        contact->zylContact()->properties(QStringLiteral("cl")).setSerializable(true, true);
    contacts[0]->zylContact()->setPropertyValue(QStringLiteral("note"), QStringLiteral("á"), QStringLiteral("cl"));

    auto const service = world.serializer(NSerialize::ServerSerialize);
    service->skipLoad();
    ASSERT_TRUE(service->save());
    auto const local = world.serializer(NSerialize::LocalSerialize);
    local->skipLoad();
    local->skipLoadProperties(kind);
    ASSERT_TRUE(local->saveProperties(kind));
    ASSERT_TRUE(local->m_propertyRoots.value(kind)->isPacked());

    // A change between every two steps, on an item before, at and after the
    // slice the walk is at, and a contact added once.
    int changes = 0;
    auto const change = [&] {
        int const at = (changes * 977) % contacts.size();
        contacts[at]->setPureCaption(QStringLiteral("Имя %1").arg(changes));
        contacts[(at + 1) % contacts.size()]->zylContact()->setPropertyValue(
            QStringLiteral("note"), QStringLiteral("п%1").arg(changes), QStringLiteral("cl"));
        if (changes == 3)
            contacts << world.addContact(fake, QString::number(100000 + count), { group });
        ++changes;
    };
    auto const saveInSteps = [&](bool a_change) {
        for (int section = 0; section < CZylAccountSerailizator::kSaveSections; ++section) {
            while (!service->saveSectionStep(section).done) {
                if (a_change)
                    change();
            }
        }
        while (!local->savePropertiesStep(kind).done) {
            if (a_change)
                change();
        }
    };
    saveInSteps(true);
    ASSERT_GT(changes, 8);
    saveInSteps(false);
    EXPECT_TRUE(service->m_root->value(QStringLiteral("contacts"))->isPacked());
    EXPECT_TRUE(local->m_propertyRoots.value(kind)->isPacked());

    auto const wholeService = world.serializer(NSerialize::ServerSerialize);
    wholeService->skipLoad();
    ASSERT_TRUE(wholeService->save());
    auto const wholeLocal = world.serializer(NSerialize::LocalSerialize);
    wholeLocal->skipLoad();
    wholeLocal->skipLoadProperties(kind);
    ASSERT_TRUE(wholeLocal->saveProperties(kind));
    // The item added amid the walk comes last in the kept tree, in its id's
    // place in a new one: the items are compared as a set.
    auto const items = [](NSerialize::CNodePtr const& a_list) {
        std::vector<QByteArray> texts;
        for (NSerialize::CNodePtr const& item : *a_list)
            texts.push_back(flatText(item));
        std::sort(texts.begin(), texts.end());
        return texts;
    };
    for (QString const& list : { QStringLiteral("zyl_contacts"), QStringLiteral("contacts") })
        EXPECT_TRUE(items(service->m_root->value(list)) == items(wholeService->m_root->value(list)))
            << list.toStdString();
    EXPECT_TRUE(items(local->m_propertyRoots.value(kind)) == items(wholeLocal->m_propertyRoots.value(kind)));
}

// A quit amid the service's copy's save of a list the load left as nodes,
// the list already packed again, leaves the nodes the list held before to
// the process's end with the trees, and frees none of them in the quitting
// turn.
TEST_F(SerializerRoundTripTest, AQuitAmidAPackedListsStepsLeavesItsOldNodesToTheProcessEnd)
{
    StorageWorld world(disk);
    Ptr<IAccount> const fake = world.addAccount(QStringLiteral("fake://"), QStringLiteral("1001"));
    Ptr<IZylContactGroup> const group = world.addGroup(QStringLiteral("Друзья"));
    int const count = int(CZylAccountSerailizator::kSaveSlice) * 3;
    for (int index = 0; index < count; ++index)
        world.addContact(fake, QString::number(100000 + index), { group });
    auto const service = world.serializer(NSerialize::ServerSerialize);
    service->skipLoad();
    ASSERT_TRUE(service->save());
    for (int section = 0; section < 2; ++section) {
        while (!service->saveSectionStep(section).done) { }
    }
    NSerialize::CNodePtr const list = service->m_root->value(QStringLiteral("zyl_contacts"));
    ASSERT_TRUE(list->isPacked());
    std::vector<std::weak_ptr<NSerialize::CNode>> items;
    for (NSerialize::CNodePtr const& item : list->children())
        items.emplace_back(item);
    ASSERT_FALSE(list->isPacked());
    while (!list->isPacked())
        ASSERT_FALSE(service->saveSectionStep(2).done);
    auto const freed = [&] {
        return std::count_if(items.begin(), items.end(), [](auto const& a_item) { return a_item.expired(); });
    };
    long const beforeQuit = freed();
    ASSERT_LT(beforeQuit, long(items.size())) << "old nodes are left to free when the quit comes";
    service->leaveTreesToProcessEnd();
    EXPECT_EQ(freed(), beforeQuit);
}

// One fake account's a_count contacts, in one group.
void addGroupOfContacts(StorageWorld& a_world, int a_count)
{
    Ptr<IAccount> const fake = a_world.addAccount(QStringLiteral("fake://"), QStringLiteral("1001"));
    Ptr<IZylContactGroup> const group = a_world.addGroup(QStringLiteral("Друзья"));
    for (int index = 0; index < a_count; ++index)
        a_world.addContact(fake, QString::number(100000 + index), { group });
}

// Every section of a save, a step at a time.
void saveInSteps(CZylAccountSerailizator& a_serializer)
{
    for (int section = 0; section < CZylAccountSerailizator::kSaveSections; ++section) {
        while (!a_serializer.saveSectionStep(section).done) { }
    }
}

// The service's copy is left to the process's end as the quit begins its
// save of the local files, which then needs room for each list's old and
// new block: the copy's long lists, one block each, go at once, while its
// other nodes stay unfreed.
TEST_F(SerializerRoundTripTest, TreesLeftToTheProcessEndLetTheirListsBlocksGo)
{
    StorageWorld world(disk);
    addGroupOfContacts(world, 3000);
    auto const service = world.serializer(NSerialize::ServerSerialize);
    service->skipLoad();
    saveInSteps(*service);
    size_t blocks = 0;
    for (QString const& name : { QStringLiteral("zyl_contacts"), QStringLiteral("contacts") }) {
        NSerialize::CNodePtr const list = service->m_root->value(name);
        ASSERT_TRUE(list && list->isPacked()) << name.toStdString();
        blocks += size_t(list->packed().size());
    }
    std::weak_ptr<NSerialize::CNode> const root = service->m_root;
    size_t const before = heapInUse();
    service->leaveTreesToProcessEnd();
    EXPECT_FALSE(root.expired()) << "the tree's nodes are left unfreed";
    EXPECT_GE(before - std::min(before, heapInUse()), blocks * 9 / 10);
}

// The local file and the service's copy store the same Zyl contacts and
// contacts: the trees kept between saves hold each such list once, the
// second walk to write it taking the first one's block; a list written
// while the other tree's still holds what it stored before keeps a block of
// its own. The local tree is what its walk alone writes.
TEST_F(SerializerRoundTripTest, TheLocalAndTheServicesTreesHoldAListTheyStoreAlikeOnce)
{
    StorageWorld world(disk);
    addGroupOfContacts(world, 300);
    auto const local = world.serializer(NSerialize::LocalSerialize);
    auto const service = world.serializer(NSerialize::ServerSerialize);
    local->shareListsWith(service.get());
    service->shareListsWith(local.get());
    auto const sameBlock = [&](QString const& a_list) {
        NSerialize::CNodePtr const ours = local->m_root->value(a_list);
        NSerialize::CNodePtr const theirs = service->m_root->value(a_list);
        EXPECT_TRUE(ours && ours->isPacked() && theirs && theirs->isPacked()) << a_list.toStdString();
        return ours && theirs && ours->packed().data() == theirs->packed().data();
    };
    auto const alone = [&world] {
        auto const serializer = world.serializer(NSerialize::LocalSerialize);
        serializer->skipLoad();
        EXPECT_TRUE(serializer->save());
        return contactListText(serializer->m_root);
    };
    local->skipLoad();
    service->skipLoad();
    saveInSteps(*service);
    saveInSteps(*local);
    EXPECT_TRUE(sameBlock(QStringLiteral("zyl_contacts")));
    EXPECT_TRUE(sameBlock(QStringLiteral("contacts")));

    Ptr<IContact> const renamed = world.zylAccount->contactById(QStringLiteral("fake://100007#1001"));
    ASSERT_TRUE(renamed);
    renamed->setPureCaption(QStringLiteral("Пётр"));
    saveInSteps(*local);
    EXPECT_FALSE(sameBlock(QStringLiteral("contacts")));
    saveInSteps(*service);
    EXPECT_TRUE(sameBlock(QStringLiteral("contacts")));
    // Read last: the text is read from the nodes the lists unpack into.
    EXPECT_EQ(contactListText(local->m_root), alone());
}

// A list that parts from the shared block at its first, middle or last
// item, or grows by one, walked whole or at its marked items alone: the
// local walk writes what the same walks without a twin do, and the
// service's tree, holding the block they shared, reads as before.
TEST_F(SerializerRoundTripTest, AListThatPartsFromTheSharedBlockLeavesTheOtherTreeAsItWas)
{
    int const size = 300;
    for (bool const marked : { false, true })
        for (int const changed : { 0, size / 2, size - 1, size }) {
            SCOPED_TRACE(testing::Message() << (marked ? "marked " : "whole ") << changed);
            StorageWorld world(disk);
            Ptr<IAccount> const fake = world.addAccount(QStringLiteral("fake://"), QStringLiteral("1001"));
            Ptr<IZylContactGroup> const group = world.addGroup(QStringLiteral("Друзья"));
            for (int index = 0; index < size; ++index)
                world.addContact(fake, QString::number(100000 + index), { group });
            auto const local = world.serializer(NSerialize::LocalSerialize);
            auto const service = world.serializer(NSerialize::ServerSerialize);
            auto const alone = world.serializer(NSerialize::LocalSerialize);
            local->shareListsWith(service.get());
            service->shareListsWith(local.get());
            for (CZylAccountSerailizator* const serializer : { local.get(), service.get(), alone.get() })
                serializer->skipLoad();
            saveInSteps(*service);
            saveInSteps(*local);
            saveInSteps(*alone);
            if (marked) {
                // Told the changes from here on, as the controller's serializer is.
                auto* const kernel = dynamic_cast<NKernel::CZylAccount*>(world.zylAccount.get());
                ASSERT_TRUE(kernel);
                for (CZylAccountSerailizator* const told : { local.get(), alone.get() }) {
                    told->forgetListChanges();
                    auto const tell = [kernel, told] { told->noteListChange(kernel->listChange()); };
                    QObject::connect(kernel, &NKernel::CZylAccount::contactListDataChanged, tell);
                    QObject::connect(kernel, &NKernel::CZylAccount::contactListLinkChanged, tell);
                }
            }
            QByteArray const serviceBefore = contactListText(service->m_root);
            if (changed < size) {
                Ptr<IContact> const contact
                    = world.zylAccount->contactById(QStringLiteral("fake://%1#1001").arg(100000 + changed));
                ASSERT_TRUE(contact && contact->zylContact());
                contact->zylContact()->setCaption(QStringLiteral("Пётр"));
                // The contact's own card, at its place in the list, changes
                // untold: only a whole walk finds it.
                if (!marked)
                    contact->setPureCaption(QStringLiteral("Пётр"));
            } else {
                world.addContact(fake, QString::number(100000 + size), { group });
            }
            saveInSteps(*local);
            saveInSteps(*alone);
            EXPECT_EQ(contactListText(service->m_root), serviceBefore);
            EXPECT_EQ(contactListText(local->m_root), contactListText(alone->m_root));
        }
}

// The long lists a load reads, the list's and the Zyl contacts' properties,
// are packed whole a slice a step after it, no node left for an item, and
// give the text they were read from; a save amid the steps drops the rest,
// its walks packing the lists as they end. At the controller's budget a
// step takes lists of thousands whole, its deadline stretched: a step a
// save's slice long left the lists to the server's turns.
TEST_F(SerializerRoundTripTest, TheListsALoadReadArePackedWholeInSteps)
{
    auto const kind = CZylAccountSerailizator::ZylContactsObject;
    QByteArray text;
    QByteArray properties;
    {
        StorageWorld world(disk);
        // A status a fresh kernel reads back as it is.
        world.zylAccount->setStatus(ContactStatus::Away);
        Ptr<IAccount> const fake = world.addAccount(QStringLiteral("fake://"), QStringLiteral("1001"));
        Ptr<IZylContactGroup> const group = world.addGroup(QStringLiteral("Друзья"));
        int const count = int(CZylAccountSerailizator::kSaveSlice) * 2;
        for (int index = 0; index < count; ++index) {
            Ptr<IZylContact> const zyl
                = world.addContact(fake, QString::number(100000 + index), { group })->zylContact();
            zyl->properties(QStringLiteral("cl")).setSerializable(true, true);
            zyl->setPropertyValue(QStringLiteral("note"), index, QStringLiteral("cl"));
        }
        auto const serializer = world.serializer(NSerialize::LocalSerialize);
        text = saveNew(*serializer);
        serializer->skipLoadProperties(kind);
        ASSERT_TRUE(serializer->saveProperties(kind));
        properties = contactListText(serializer->m_propertyRoots.value(kind));
    }
    struct Case
    {
        bool saveAmid;
        size_t items;
    } const cases[] = {
        { false, CZylAccountSerailizator::kSaveSlice },
        { true, CZylAccountSerailizator::kSaveSlice },
        { false, CZylAccountSerailizator::kKeptPackSlice },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.saveAmid << " " << c.items);
        bool const sliced = c.items < CZylAccountSerailizator::kKeptPackSlice;
        timeSeam::CScopedScale const unhurried(sliced ? 1.0 : 1000.0);
        StorageWorld fresh(disk);
        auto const serializer = fresh.serializer(NSerialize::LocalSerialize);
        serializer->m_root = contactListTree(text);
        serializer->m_propertyRoots.insert(kind, contactListTree(properties));
        ASSERT_TRUE(serializer->load());
        QList<NSerialize::CNodePtr> const lists { serializer->m_root->value(QStringLiteral("zyl_contacts")),
            serializer->m_root->value(QStringLiteral("contacts")), serializer->m_propertyRoots.value(kind) };
        std::vector<std::weak_ptr<NSerialize::CNode>> items;
        for (NSerialize::CNodePtr const& list : lists) {
            ASSERT_FALSE(list->isPacked());
            for (NSerialize::CNodePtr const& item : list->children())
                items.emplace_back(item);
        }
        ASSERT_EQ(serializer->packKeptStep(c.items), !sliced) << "more than one step when sliced";
        if (c.saveAmid) {
            for (int section = 0; section < CZylAccountSerailizator::kSaveSections; ++section) {
                while (!serializer->saveSectionStep(section).done) { }
            }
            while (!serializer->savePropertiesStep(kind).done) { }
        }
        int steps = 1;
        while (sliced && !serializer->packKeptStep(c.items))
            ++steps;
        EXPECT_EQ(steps > 1, sliced && !c.saveAmid) << "a save drops what is left";
        for (NSerialize::CNodePtr const& list : lists)
            EXPECT_TRUE(list->isPacked());
        EXPECT_TRUE(std::all_of(items.begin(), items.end(), [](auto const& a_item) { return a_item.expired(); }));
        // Whole texts: a diff of them would outgrow the test.
        EXPECT_TRUE(flatText(serializer->m_root) == flatText(contactListTree(text)));
        EXPECT_TRUE(flatText(serializer->m_propertyRoots.value(kind)) == flatText(contactListTree(properties)));
        EXPECT_FALSE(serializer->save());
        EXPECT_FALSE(serializer->saveProperties(kind));
    }
}

// The members attach after the Zyl contact's own data is read, the first
// alone for a while: the name the user gave stays all the same.
TEST_F(SerializerRoundTripTest, AMergedContactKeepsTheNameTheUserGaveIt)
{
    // The ampersand and angle brackets have to be escaped in the text and restored on reading.
    QString const name = QStringLiteral("Мама & <папа>");
    QString id;
    QByteArray text;
    {
        StorageWorld world(disk);
        Ptr<IAccount> const icq = world.addAccount(QStringLiteral("fake://"), QStringLiteral("1001"));
        Ptr<IAccount> const mail = world.addAccount(QStringLiteral("fakemail://"), QStringLiteral("ivan@fake.mail"));
        Ptr<IZylContactGroup> const family = world.addGroup(QStringLiteral("Семья"));
        Ptr<IContact> const mother = world.addContact(icq, QStringLiteral("2001"), { family });
        mother->setPureCaption(QStringLiteral("Мама"));
        world.addContact(mail, QStringLiteral("papa@fake.mail"), { family }, mother->zylContact())
            ->setPureCaption(QStringLiteral("Папа"));
        Ptr<IZylContact> const merged = mother->zylContact();
        // The name differs from both members' captions, so taking it from either of them after the
        // load would be noticed.
        merged->setCaption(name);
        ASSERT_EQ(merged->caption(), name);
        // The id is copied out because the contact itself goes with its world, and the fresh
        // kernel is searched by it.
        id = merged->id();
        text = saveNew(*world.serializer(NSerialize::LocalSerialize));
    }
    StorageWorld fresh(disk);
    auto const serializer = fresh.serializer(NSerialize::LocalSerialize);
    serializer->m_root = contactListTree(text);
    ASSERT_TRUE(serializer->load());
    Ptr<IZylContact> const merged = fresh.zylAccount->zylContactById(id);
    ASSERT_TRUE(merged);
    EXPECT_EQ(merged->caption(), name);
    // The result is not checked here; only the Zyl contacts section is compared afterwards.
    serializer->save();
    EXPECT_EQ(shape(serializer->m_root->value(QStringLiteral("zyl_contacts"))),
        shape(contactListTree(text)->value(QStringLiteral("zyl_contacts"))))
        << "the next save writes the same";
}

// A group's caption is its id: one of blanks, a line break and an
// indentation among them, comes back with its server id from the file as
// the profile writes it, read by the stream and, where the stream refuses,
// by the DOM.
TEST_F(SerializerRoundTripTest, AGroupCaptionOfBlanksComesBackWithItsServerId)
{
    // XML readers turn a literal carriage return, alone or before a line feed, into a line feed.
    // These captions come back unchanged only if the writer escapes them, and blank-only text must
    // not be dropped as indentation.
    QStringList const captions = { QStringLiteral("\n  "), QStringLiteral("\n\t"), QStringLiteral(" \r\n "),
        QStringLiteral("\r"), QStringLiteral(" ") };
    QBuffer file;
    {
        StorageWorld world(disk);
        Ptr<IAccount> const fake = world.addAccount(QStringLiteral("fake://"), QStringLiteral("1001"));
        int id = 0;
        // The server ids run from 1 to 5 in the order of the captions; the reading loop counts the
        // same way to pair them up.
        for (QString const& caption : captions)
            world.addGroup(caption)->addFormerServerGroupId(fake, ++id);
        auto const serializer = world.serializer(NSerialize::LocalSerialize);
        serializer->skipLoad();
        ASSERT_TRUE(serializer->save());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Goes through the flat tree and the XML writer instead of contactListText, because this
        // test is about the bytes of the file.
        ASSERT_TRUE(NSerialize::writeXml(file, NSerialize::CFlatTree(serializer->m_root)));
        file.close();
    }
    auto const streamed = [&file] {
        // The lambdas use EXPECT because an ASSERT returns without a value and could not stand in
        // a function that returns a node.
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        QXmlStreamReader reader(&file);
        // Moves the reader onto the root element, which readElement then takes as its starting
        // point.
        EXPECT_TRUE(reader.readNextStartElement());
        NSerialize::CNodePtr const root = NSerialize::readElement(reader);
        file.close();
        return root;
    };
    auto const byDom = [&file] {
        QDomDocument document;
        EXPECT_TRUE(NSerialize::setTreeContent(document, file.data()));
        return NSerialize::fromXml(document);
    };
    // The two lambdas have different types, so both are wrapped in std::function to share one
    // list.
    for (auto const& read :
        { std::function<NSerialize::CNodePtr()>(streamed), std::function<NSerialize::CNodePtr()>(byDom) }) {
        // Each way of reading gets its own kernel; groups left by the first would hide a failure
        // of the second.
        StorageWorld fresh(disk);
        auto const serializer = fresh.serializer(NSerialize::LocalSerialize);
        serializer->m_root = read();
        ASSERT_TRUE(serializer->m_root);
        ASSERT_TRUE(serializer->load());
        Ptr<IAccount> const fake = fresh.zylAccount->accountById(QStringLiteral("fake://1001"));
        ASSERT_TRUE(fake);
        int id = 0;
        for (QString const& caption : captions) {
            // Percent encoding makes the blanks visible in a failure message, for example %0D for
            // the lone carriage return.
            SCOPED_TRACE(caption.toUtf8().toPercentEncoding().toStdString());
            Ptr<IZylContactGroup> const group = fresh.zylAccount->groupById(caption);
            ASSERT_TRUE(group) << file.data().toStdString();
            QList<QPair<Ptr<IAccount>, QVariant>> const ids = group->serverGroupIds();
            ASSERT_EQ(ids.size(), 1);
            // The id must belong to the account object of this kernel, as the accounts of the
            // first world are gone.
            EXPECT_TRUE(ids.first().first == fake);
            EXPECT_EQ(ids.first().second, QVariant(++id));
        }
    }
}

TEST_F(SerializerRoundTripTest, TheServiceCopyHoldsNothingLocal)
{
    StorageWorld world(disk);
    buildRoundTripProfile(world);
    auto const serializer = world.serializer(NSerialize::ServerSerialize);
    QByteArray const text = saveNew(*serializer);

    NSerialize::CNodePtr const root = contactListTree(text);
    // The list has no status, although the profile was set to Away.
    EXPECT_EQ(rootChildren(root), QStringList({ "accounts", "groups", "zyl_contacts", "contacts", "caption" }));
    QList<NSerialize::CNodePtr> nodes;
    collectNodes(root, nodes);
    // qAsConst keeps the range loop from detaching the shared list.
    for (NSerialize::CNodePtr const& each : qAsConst(nodes)) {
        EXPECT_NE(each->tag(), QStringLiteral("status"));
        EXPECT_NE(each->tag(), QStringLiteral("local"));
        // A setting's name is kept as the text of a node, not as its tag, so the names are looked
        // for there.
        EXPECT_NE(each->text(), QStringLiteral("server")) << "a local setting";
        EXPECT_NE(each->text(), NZylNetwork::accountProxyPass);
    }
    // Only the contacts section is searched for cards, one contact node at a time.
    for (NSerialize::CNodePtr const& contact : *root->value(QStringLiteral("contacts"))) {
        EXPECT_FALSE(contact->value(QStringLiteral("vCard"))) << shape(contact).toStdString();
        EXPECT_FALSE(contact->value(QStringLiteral("pCard")));
    }
    EXPECT_FALSE(text.contains(kRoundTripPassword.toUtf8()));
    EXPECT_FALSE(text.contains(kRoundTripProxyPassword.toUtf8()));
    EXPECT_FALSE(text.contains(QStringLiteral("Оля").toUtf8())) << "a contact's card stays local";
    EXPECT_FALSE(serializer->save());
}

TEST_F(SerializerRoundTripTest, NoRecordCarriesAPassword)
{
    QByteArray text;
    {
        StorageWorld world(disk);
        buildRoundTripProfile(world);
        // The temporary serializer lives until the end of the full statement, so the reference
        // given to saveNew stays valid.
        text = saveNew(*world.serializer(NSerialize::LocalSerialize));
    }
    StorageWorld fresh(disk);
    auto const serializer = fresh.serializer(NSerialize::LocalSerialize);
    serializer->m_root = contactListTree(text);
    ASSERT_TRUE(serializer->load());
    serializer->save();
    // Takes in everything logged by the first save, the load and the second save, since the log
    // was last drained in the constructor.
    std::vector<CRecordingSink::Record> const records = logRecords().take();
    // With no records the loop would pass without having checked anything.
    ASSERT_FALSE(records.empty());
    for (CRecordingSink::Record const& record : records) {
        EXPECT_EQ(record.message.find(kRoundTripPassword.toStdWString()), std::wstring::npos);
        EXPECT_EQ(record.message.find(kRoundTripProxyPassword.toStdWString()), std::wstring::npos);
    }
}

TEST_F(SerializerRoundTripTest, AFirstSaveAfterTheSkipGivesTheListsAndTheStatus)
{
    StorageWorld world(disk);
    auto const local = world.serializer(NSerialize::LocalSerialize);
    local->skipLoad();
    local->save();
    EXPECT_EQ(rootChildren(local->m_root), QStringList({ "accounts", "groups", "zyl_contacts", "contacts", "status" }));

    // This serializer comes from the same world, but the skip above was made on the local one:
    // readiness belongs to the serializer, not to the profile.
    auto const service = world.serializer(NSerialize::ServerSerialize);
    EXPECT_FALSE(service->save()) << "nothing is written before a load or a skip";
    EXPECT_FALSE(service->m_root);
}

TEST_F(SerializerRoundTripTest, AWrongRootIsRefusedByName)
{
    StorageWorld world(disk);
    auto const serializer = world.serializer(NSerialize::LocalSerialize);
    // The tree has a child with a valid section name, so the refusal can come only from the name
    // of the root.
    serializer->m_root = node(QStringLiteral("xml"), { QStringLiteral("accounts") });
    logRecords().take();
    EXPECT_FALSE(serializer->load());
    std::vector<std::wstring> const warnings = logRecords().take(mlog::LL_WARN);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings.front(), L"Неверный корневой элемент (xml вместо zyl_account)");
    // A refused load leaves the serializer unready, so a later save cannot write over the profile
    // from it.
    EXPECT_FALSE(serializer->m_isLoaded);

    // A missing root takes the same path and is named "null" in the warning.
    serializer->m_root = nullptr;
    EXPECT_FALSE(serializer->load());
    EXPECT_EQ(logRecords().take(mlog::LL_WARN),
        std::vector<std::wstring>({ L"Неверный корневой элемент (null вместо zyl_account)" }));
}

TEST_F(SerializerRoundTripTest, ARootAloneRefusesEachListAndStillLoads)
{
    StorageWorld world(disk);
    Ptr<IZylContactGroup> const kept = world.addGroup(QStringLiteral("Старая"));
    auto const serializer = world.serializer(NSerialize::LocalSerialize);
    // None of the four lists is present, only a caption and a child the serializer does not know.
    serializer->m_root
        = node(QStringLiteral("zyl_account"), { QStringLiteral("caption=Пётр"), QStringLiteral("extra=1") });
    logRecords().take();
    EXPECT_TRUE(serializer->load());
    // One error for each missing list: accounts, groups, zyl_contacts and contacts. They are
    // logged as errors but do not fail the load.
    EXPECT_EQ(countStarting(logRecords().take(mlog::LL_ERROR), L"Ошибка при загрузке: "), 4);
    EXPECT_TRUE(serializer->m_isLoaded);
    EXPECT_EQ(world.zylAccount->pureCaption(), QStringLiteral("Пётр"));
    // A missing list is not read as an empty one, which would have removed the group that was
    // there before.
    EXPECT_TRUE(kept->isInZylAccount()) << "without a groups list no group is removed";
    EXPECT_TRUE(world.zylAccount->groupById(QStringLiteral("Старая")));

    EXPECT_FALSE(serializer->load()) << "a second load without a reset";
    // The save adds to the loaded tree instead of building a new one, which is how the unknown
    // child can remain.
    serializer->save();
    EXPECT_TRUE(serializer->m_root->value(QStringLiteral("extra"))) << "an unknown child stays";
}

} // namespace
