// The model over the real kernel with the fake protocol plug-in: the list
// that a protocol account's reader delivers reaches the tree, and the
// model's view state travels with the contact list's serializers.
#include "core/kernel/accountsplugin/fakes/storage_world.h"

#include "account/connectionreader.h"
#include "comparators.h"
#include "graphicsitems/contactlistgraphicsitem.h"

#include "items/groupitem.h"
#include "items/item.h"
#include "items/separatoritem.h"
#include "items/zylcontactitem.h"
#include "model.h"
#include <weftline/plugin/cplugin.h>
#include <weftline/smartobject/propertiescontainer.h>
#include <zyl/controls/zylmenu.h>
#include <zyl/kernel/iaccount.h>
#include <zyl/kernel/icontact.h>
#include <zyl/kernel/izylcontact.h>
#include <zyl/kernel/izylcontactgroup.h>
#include <zyl/protocol/iaccountinternal.h>
#include <zyl/protocol/protocolproperties.h>

#include <gtest/gtest.h>

#include <functional>

#include <QAction>
#include <QCoreApplication>
#include <QGraphicsScene>
#include <QGraphicsView>

namespace {

using NAccountsPlugins::CZylAccountSerailizator;
using NContactList::CItem;
using NContactList::CModel;

// Saving and loading both walk this one list, so a kind added here is written and read back alike.
// The view state checked below sits on objects of these three kinds: the Zyl account, its groups
// and its contacts.
QList<CZylAccountSerailizator::ObjectType> const kKernelTestPropertyKinds { CZylAccountSerailizator::ZylAccountObject,
    CZylAccountSerailizator::GroupsObject, CZylAccountSerailizator::ZylContactsObject };

// Delivers posted events until the chains they start have had 64 rounds to run out. Nothing here
// reports a queue that is still busy after that, so a test that needs the passes over must ask
// isGroupPassPending itself.
void settleKernelTestEvents()
{
    // One sendPostedEvents call leaves the events posted during it for the next call, so a pass
    // that posts its own next slice moves one step a round. A single call would stop after the
    // first slice.
    for (int round = 0; round < 64; ++round)
        QCoreApplication::sendPostedEvents();
}

// The opening passes over, the list laid out since a_slicesBefore layout
// slices or about to be, and the group whole once the layout ran.
void expectLaidOutWhole(CModel& a_model, Ptr<IZylContactGroup> const& a_group, int a_members, int a_slicesBefore = 0)
{
    // A failed ASSERT in a helper leaves the helper, not the test that called it: the checks below
    // are skipped, the failure is recorded, and the caller goes on.
    ASSERT_FALSE(a_model.isGroupPassPending());
    // Both outcomes are right. The turn that ended the passes may have run the layout already,
    // which raises the slice count, or the layout may still be waiting. Neither being so means
    // that nobody asked for a layout at all.
    EXPECT_TRUE(a_model.frameCalls().deferredSlices > a_slicesBefore || a_model.isDeferredPassPending())
        << "the list is laid out";
    a_model.runDeferredPass();
    EXPECT_EQ(a_model.item(a_group)->children().size(), a_members);
}

// The opening passes, a turn at a time up to 16 turns, with a_slices layout
// slices throughout.
void runOpeningPasses(CModel& a_model, int a_slices)
{
    // The turn limit keeps a pass that never ends from hanging the test. The loop then stops with
    // the pass still pending, and expectLaidOutWhole, called next, fails on it.
    for (int turn = 0; turn < 16 && a_model.isGroupPassPending(); ++turn) {
        // The count is taken before the turn's events run. The layout may therefore begin in the
        // very turn that ends the last pass, but a layout begun while a pass is still pending is
        // caught at the start of the next turn.
        EXPECT_EQ(a_model.frameCalls().deferredSlices, a_slices) << "turn " << turn;
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// A profile as the two serializers of one type write it.
struct SavedProfile
{
    // Kept as text, not as the serializer's tree, so the profile can outlive the world it was
    // saved from.
    QByteArray list;
    QMap<CZylAccountSerailizator::ObjectType, QByteArray> properties;
};

// Writes the world's live state through one serializer: the list first, then each property kind.
// Both are captured as text from the roots that the serializer filled. A save that fails is
// recorded as a test failure, yet a profile is still returned.
SavedProfile saveKernelTestProfile(StorageWorld& a_world, NSerialize::SerializeType a_type)
{
    SavedProfile saved;
    auto const serializer = a_world.serializer(a_type);
    // Nothing is read before the save: the state to be written is the one already in the world.
    // The same pairing of a skipped load and a save is repeated for each property kind below.
    serializer->skipLoad();
    EXPECT_TRUE(serializer->save());
    saved.list = contactListText(serializer->m_root);
    for (CZylAccountSerailizator::ObjectType const kind : kKernelTestPropertyKinds) {
        serializer->skipLoadProperties(kind);
        serializer->saveProperties(kind);
        saved.properties.insert(kind, contactListText(serializer->m_propertyRoots.value(kind)));
    }
    return saved;
}

// The reverse of saveKernelTestProfile, in the same order: the list, then the properties by kind.
// Each root has to be put in place before the load call that reads it. A list that fails to load
// ends this helper early, so no properties are loaded, and the caller's own checks on the groups
// and contacts show it.
void loadKernelTestProfile(StorageWorld& a_world, NSerialize::SerializeType a_type, SavedProfile const& a_saved)
{
    auto const serializer = a_world.serializer(a_type);
    serializer->m_root = contactListTree(a_saved.list);
    ASSERT_TRUE(serializer->load());
    for (CZylAccountSerailizator::ObjectType const kind : kKernelTestPropertyKinds) {
        serializer->m_propertyRoots.insert(kind, contactListTree(a_saved.properties.value(kind)));
        serializer->loadProperties(kind);
    }
}

// Returns the first group with exactly this caption, or null when there is none. Tests use the
// null both ways: to stop when an expected group is missing, and to show that a renamed group's
// old caption is gone.
Ptr<IZylContactGroup> kernelTestGroup(Ptr<IZylAccount> const& a_account, QString const& a_caption)
{
    for (Ptr<IIterator<IZylContactGroup>> it = a_account->groupsIterator(false); it->isValid(); it->next()) {
        if (it->value()->caption() == a_caption)
            return it->value();
    }
    return nullptr;
}

// Finds the Zyl contact that holds the contact with this number now, or null. The answer changes
// with a merge: once 20001 is merged into the entry of 20000, a search for 20001 no longer finds
// its former holder, so a test that needs the former holder must look it up before merging.
Ptr<IZylContact> kernelTestZylContact(Ptr<IZylAccount> const& a_account, QString const& a_uin)
{
    for (Ptr<IIterator<IZylContact>> it = a_account->zylContacts(); it->isValid(); it->next()) {
        // A Zyl contact can hold several contacts, so every one it holds is compared, not just the
        // first.
        for (Ptr<IIterator<IContact>> contacts = it->value()->contactsIterator(); contacts->isValid();
             contacts->next()) {
            if (contacts->value()->uin() == a_uin)
                return it->value();
        }
    }
    return nullptr;
}

// A group that does not exist counts as 0 members, so a loop can watch a group fill without first
// testing whether it has been made.
int kernelTestMembers(Ptr<IZylAccount> const& a_account, QString const& a_caption)
{
    Ptr<IZylContactGroup> const group = kernelTestGroup(a_account, a_caption);
    return group ? group->zylContactsIterator()->count() : 0;
}

// Reads the stored value from the kernel object, in the model's own property set, without going
// through a model. Callers tell a value that was never loaded from a stored false by isValid.
QVariant viewProperty(Ptr<ISmartObject> const& a_object, char const* a_key)
{
    return a_object->propertyValue(QString::fromLatin1(a_key), CModel::kViewProperties);
}

// A model over the kernel's Zyl account, with one fake account and a view
// of the scene.
struct KernelListModel
{
    // The model is built on an account that has no contacts yet, so the list reaches it as reports
    // through load. The tests of a list opened on a full profile build their model after the
    // report instead.
    explicit KernelListModel(StorageDisk& a_disk)
        : world(a_disk)
        , account(world.addAccount(QStringLiteral("fake://"), QStringLiteral("1001")))
        , view(&scene)
        , model(world.zylAccount, &scene, nullptr, _new_ptr(new CPlugin(world.core->pluginManager())))
    {
        model.setGroupsVisible(1);
    }

    // The server's list in, and the tree laid out.
    void load(QList<QPair<QString, QString>> const& a_contacts)
    {
        // The order matters: the report posts work, settling lets that work bring the entries into
        // the tree, and only then is the layout run over them.
        world.reportContactList(account, a_contacts);
        settleKernelTestEvents();
        model.runDeferredPass();
    }

    // Members are built in this order and destroyed in reverse. The account comes from the world,
    // the view needs the scene and the model needs both world and scene, so the model must stay
    // last: it is then the first to go, while all that it uses still stands.
    StorageWorld world;
    Ptr<IAccount> const account;
    QGraphicsScene scene;
    QGraphicsView view;
    CModel model;
};

// a_count contacts numbered from a_first, in one group.
QList<QPair<QString, QString>> kernelTestGroupOf(int a_count, int a_first, QString const& a_group)
{
    // For example, a count of 3 from 2001 gives 2001, 2002 and 2003. Callers that join several
    // such lists pick starting numbers far enough apart that no contact is in two groups.
    QList<QPair<QString, QString>> contacts;
    for (int i = 0; i < a_count; ++i)
        contacts.append({ QString::number(a_first + i), a_group });
    return contacts;
}

// A whole profile before its list opens: one account whose group "Друзья"
// holds three slices of the opening passes.
struct ThreeSliceProfile
{
    explicit ThreeSliceProfile(StorageDisk& a_disk)
        : world(a_disk)
        , account(world.addAccount(QStringLiteral("fake://"), QStringLiteral("1001")))
    {
        // The report is made and settled while no model exists. A model built later finds the
        // whole list at once and has to bring it in by opening passes, which is the state these
        // tests start from.
        world.reportContactList(account, kernelTestGroupOf(members, 20000, QStringLiteral("Друзья")));
        settleKernelTestEvents();
        friends = kernelTestGroup(world.zylAccount, QStringLiteral("Друзья"));
    }

    // An exact multiple of the slice, so one or two turns cannot finish the group. Tests that act
    // after a turn rely on this to find a pass still pending.
    int const members = 3 * NContactList::kGroupPassSliceMembers;
    StorageWorld world;
    Ptr<IAccount> const account;
    // Looked up after the report has settled, and null if the group did not appear, so tests
    // assert it before use.
    Ptr<IZylContactGroup> friends;
};

// GoogleTest makes a new fixture for each test, so no test sees another's disk. Within a test the
// disk is shared: worlds opened one after another, or side by side, stand on the same one.
class ContactListKernelTest : public testing::Test
{
protected:
    StorageDisk disk;
};

// Builds a list in one world, changes its view state through the model, saves it with both
// serializers, then loads each copy into a world of its own. The local copy must give back the
// whole view state, the service copy only what belongs to a contact.
TEST_F(ContactListKernelTest, TheTreeFollowsTheReaderAndItsViewStateTravelsWithTheSerializers)
{
    SavedProfile local;
    SavedProfile service;
    double friendsOrder = 0;
    double workOrder = 0;
    {
        // This world and its model end with the block. Only the two saved profiles and the two
        // order values pass to the checks below, so what those checks find cannot come from
        // objects still alive here.
        StorageWorld world(disk);
        Ptr<IAccount> const account = world.addAccount(QStringLiteral("fake://"), QStringLiteral("1001"));
        QGraphicsScene scene;
        CModel model(world.zylAccount, &scene, nullptr, _new_ptr(new CPlugin(world.core->pluginManager())));
        model.setGroupsVisible(1);

        world.reportContactList(account,
            { { QStringLiteral("2001"), QStringLiteral("Друзья") },
                { QStringLiteral("2002"), QStringLiteral("Работа") } });
        settleKernelTestEvents();
        model.runDeferredPass();

        Ptr<IZylContactGroup> const friends = kernelTestGroup(world.zylAccount, QStringLiteral("Друзья"));
        Ptr<IZylContactGroup> const work = kernelTestGroup(world.zylAccount, QStringLiteral("Работа"));
        Ptr<IZylContact> const petr = kernelTestZylContact(world.zylAccount, QStringLiteral("2001"));
        ASSERT_TRUE(friends && work && petr);
        ASSERT_TRUE(model.isRegistered(friends, model.root()));
        ASSERT_TRUE(model.isRegistered(work, model.root()));
        CItem* const friendsItem = model.item(friends);
        EXPECT_TRUE(model.isRegistered(petr, friendsItem));
        EXPECT_TRUE(
            model.isRegistered(kernelTestZylContact(world.zylAccount, QStringLiteral("2002")), model.item(work)));

        model.setExpanded(friendsItem, true);
        model.setExpanded(model.item(petr), true);
        // The offline separator is opened while groups are hidden, and groups are shown again
        // before the orders are read. The switch changes the tree, so the item pointer taken above
        // is not used after it.
        model.setGroupsVisible(0);
        model.setExpanded(model.offlineSeparator(), true);
        model.setGroupsVisible(1);
        friendsOrder = model.order(friends);
        workOrder = model.order(work);
        // The two orders must differ for the later comparison to mean anything: with equal values,
        // a load that swapped the groups' orders would pass.
        EXPECT_NE(friendsOrder, workOrder);

        local = saveKernelTestProfile(world, NSerialize::LocalSerialize);
        service = saveKernelTestProfile(world, NSerialize::ServerSerialize);
    }

    StorageWorld fromLocal(disk);
    // No account is added to this world first, because the local profile brings its own. The
    // service copy below needs one.
    loadKernelTestProfile(fromLocal, NSerialize::LocalSerialize, local);
    Ptr<IZylContactGroup> const friends = kernelTestGroup(fromLocal.zylAccount, QStringLiteral("Друзья"));
    Ptr<IZylContactGroup> const work = kernelTestGroup(fromLocal.zylAccount, QStringLiteral("Работа"));
    Ptr<IZylContact> const petr = kernelTestZylContact(fromLocal.zylAccount, QStringLiteral("2001"));
    ASSERT_TRUE(friends && work && petr);
    // The values are read from the loaded kernel objects, and no model is built in this world, so
    // a model's defaults cannot stand in for a value that was not saved.
    EXPECT_EQ(viewProperty(friends, "order").toDouble(), friendsOrder);
    EXPECT_EQ(viewProperty(work, "order").toDouble(), workOrder);
    EXPECT_EQ(viewProperty(friends, "expanded"), QVariant(true));
    EXPECT_EQ(viewProperty(fromLocal.zylAccount, "offlineExpanded"), QVariant(true));
    EXPECT_EQ(viewProperty(petr, "expanded"), QVariant(true));

    // The service's copy names the accounts that the local profile holds.
    StorageWorld fromService(disk);
    fromService.addAccount(QStringLiteral("fake://"), QStringLiteral("1001"));
    loadKernelTestProfile(fromService, NSerialize::ServerSerialize, service);
    Ptr<IZylContactGroup> const serviceFriends = kernelTestGroup(fromService.zylAccount, QStringLiteral("Друзья"));
    Ptr<IZylContact> const servicePetr = kernelTestZylContact(fromService.zylAccount, QStringLiteral("2001"));
    ASSERT_TRUE(serviceFriends && servicePetr);
    // An invalid value means that the property is absent. Comparing with false would not do, since
    // a group saved as closed would look the same.
    EXPECT_FALSE(viewProperty(serviceFriends, "order").isValid()) << "a group's set is saved locally only";
    EXPECT_FALSE(viewProperty(serviceFriends, "expanded").isValid());
    EXPECT_FALSE(viewProperty(fromService.zylAccount, "offlineExpanded").isValid());
    // The contact's own state is the one kept by both copies, so the missing group values above
    // are not the result of a load that did nothing.
    EXPECT_EQ(viewProperty(servicePetr, "expanded"), QVariant(true));
}

// The server's report of a rename brings the group under its new caption,
// with every member moved to it and the old group gone from the tree.
TEST_F(ContactListKernelTest, ARenamedGroupShowsItsContactsUnderTheNewCaption)
{
    KernelListModel list(disk);
    StorageWorld& world = list.world;
    Ptr<IAccount> const& account = list.account;
    CModel& model = list.model;
    QStringList const friends { QStringLiteral("2001"), QStringLiteral("2002"), QStringLiteral("2003") };
    list.load(kernelTestGroupOf(friends.size(), 2001, QStringLiteral("Друзья"))
        << qMakePair(QStringLiteral("2004"), QStringLiteral("Работа")));

    // The group is named by its number, not its caption: groups are numbered from 1 in the order
    // the report first names them, so 1 is the group of 2001 to 2003 and 2 the group of 2004. The
    // cast is to a reference, so an account without this interface throws instead of giving a null
    // pointer.
    dynamic_cast<IAccountInternal&>(*account).onGroupUpdated(
        1, { { PROPERTIES::Caption, QStringLiteral("Семья") } }, 0);
    settleKernelTestEvents();
    model.runDeferredPass();

    Ptr<IZylContactGroup> const family = kernelTestGroup(world.zylAccount, QStringLiteral("Семья"));
    ASSERT_TRUE(family);
    EXPECT_FALSE(kernelTestGroup(world.zylAccount, QStringLiteral("Друзья")));
    ASSERT_TRUE(model.isRegistered(family, model.root()));
    CItem* const familyItem = model.item(family);
    EXPECT_EQ(familyItem->children().size(), friends.size());
    for (QString const& uin : friends) {
        Ptr<IZylContact> const zylContact = kernelTestZylContact(world.zylAccount, uin);
        EXPECT_TRUE(model.isRegistered(zylContact, familyItem)) << qPrintable(uin);
        // Being registered under the new group is not enough: a second entry left under the old
        // group would pass the check above, and this count catches it.
        EXPECT_EQ(model.items(zylContact).size(), 1) << qPrintable(uin);
    }
    Ptr<IZylContactGroup> const work = kernelTestGroup(world.zylAccount, QStringLiteral("Работа"));
    ASSERT_TRUE(work);
    EXPECT_EQ(model.item(work)->children().size(), 1);
    // The kernel has already been asked for the old caption, but the tree could still show an
    // entry for a group the kernel dropped. Top-level entries that are not groups give null from
    // qobject_cast and pass.
    for (CItem* const top : model.root()->children()) {
        auto const* const group = qobject_cast<NContactList::CGroupItem*>(top);
        EXPECT_FALSE(group && group->group()->caption() == QStringLiteral("Друзья")) << "the old group's entry is gone";
    }
}

// A merge through the entries, as the user makes it, in a group of
// thousands: one entry is left for the merged ones, and the group's pass
// after each change walks it a slice per turn of the event loop.
TEST_F(ContactListKernelTest, AMergeInALargeGroupLeavesOneEntryAndWalksTheGroupInSlices)
{
    KernelListModel list(disk);
    StorageWorld& world = list.world;
    CModel& model = list.model;
    int const members = 3 * NContactList::kGroupPassSliceMembers;
    list.load(kernelTestGroupOf(members, 20000, QStringLiteral("Друзья")));
    // All three are looked up before the merge. Afterwards the numbers 20001 and 20002 belong to
    // the first contact, and a search would return that one.
    Ptr<IZylContact> const merging = kernelTestZylContact(world.zylAccount, QStringLiteral("20000"));
    Ptr<IZylContact> const other = kernelTestZylContact(world.zylAccount, QStringLiteral("20001"));
    Ptr<IZylContact> const third = kernelTestZylContact(world.zylAccount, QStringLiteral("20002"));
    ASSERT_TRUE(merging && other && third);
    CItem* const group = model.item(kernelTestGroup(world.zylAccount, QStringLiteral("Друзья")));
    ASSERT_EQ(group->children().size(), members);

    auto* const mergingItem = qobject_cast<NContactList::CZylContactItem*>(model.item(merging));
    // The menu entry is found by its text. Should the text change, nothing would be triggered and
    // the merge would run on an entry not opened for editing, so the flag stops the test there.
    bool edited = false;
    for (QAction* const entry : model.buildMenuForItem(mergingItem)->actions()) {
        if (entry->text() == QStringLiteral("&Редактировать")) {
            entry->trigger();
            edited = true;
        }
    }
    ASSERT_TRUE(edited);
    // Merging is a mode: startMerging names the entry that takes the others in, and each later
    // click on another entry merges that one into it. The second click further down needs no new
    // start.
    model.startMerging(mergingItem);
    model.onItemClickedByUser(model.item(other));
    // The group's report comes in the first turn, its pass in those after;
    // a second merge while it walks brings one more pass.
    int turns = 0;
    int walked = model.frameCalls().groupPassMembers;
    // The body runs before the first test of the condition, because the pass is not asked for
    // until the group's report is delivered in that first turn. A plain while loop could end at
    // once.
    do {
        if (turns == 2)
            model.onItemClickedByUser(model.item(third));
        QCoreApplication::sendPostedEvents();
        // The counter grows over the model's whole life, so a turn's work is the difference from
        // the last reading. No turn may walk more than one slice, not even the one in which the
        // second merge asks for another pass.
        EXPECT_LE(model.frameCalls().groupPassMembers - walked, NContactList::kGroupPassSliceMembers) << turns;
        walked = model.frameCalls().groupPassMembers;
    } while (model.isGroupPassPending() && ++turns < 64);
    settleKernelTestEvents();
    model.runDeferredPass();

    // The count starts at 0, so 3 here means at least four turns. It also proves that the loop
    // reached turn 2, where the second merge is made.
    EXPECT_GE(turns, 3);
    EXPECT_FALSE(model.isGroupPassPending());
    EXPECT_EQ(merging->contactsIterator()->count(), 3);
    // A contact whose own contacts were all taken must be empty in the kernel and have no entry
    // anywhere in the tree. Checking one without the other would miss a stale row.
    for (Ptr<IZylContact> const& merged : { other, third }) {
        EXPECT_EQ(merged->contactsIterator()->count(), 0);
        EXPECT_FALSE(model.isRegistered(merged));
    }
    EXPECT_EQ(group->children().size(), members - 2);
    EXPECT_EQ(model.items(merging).size(), 1);
    EXPECT_EQ(model.item(merging)->children().size(), 3) << "the open entry shows every contact";
}

// A returning user's list opens on the contacts the profile already holds:
// no turn walks them all; each group's pass brings its entries a slice a
// turn, and the first layout comes once they are all in.
TEST_F(ContactListKernelTest, AListOpenedOnAWholeProfileBringsItsEntriesASliceATurnAndLaysOutOnceTheyAreIn)
{
    StorageWorld world(disk);
    Ptr<IAccount> const account = world.addAccount(QStringLiteral("fake://"), QStringLiteral("1001"));
    // Seven beyond three slices leaves a short fourth one, so the last slice is not full and a
    // group needs at least four turns. The lower bound on turns below rests on this.
    int const members = 3 * NContactList::kGroupPassSliceMembers + 7;
    QList<QPair<QString, QString>> contacts = kernelTestGroupOf(members, 20000, QStringLiteral("Друзья"));
    contacts << kernelTestGroupOf(members, 30000, QStringLiteral("Работа"));
    world.reportContactList(account, contacts);
    settleKernelTestEvents();
    QGraphicsScene scene;
    QGraphicsView view(&scene);
    CModel model(world.zylAccount, &scene, nullptr, _new_ptr(new CPlugin(world.core->pluginManager())));

    model.setGroupsVisible(1);
    int const topLevels = int(model.root()->children().size());
    // Switching the groups on makes the top-level entries and no contact entries. The same sum
    // returns at the end with 2 * members added, so each contact accounts for exactly one
    // registered object.
    EXPECT_EQ(model.registeredObjectsCount(), 1 + topLevels) << "the opening turn makes no entry";
    int turns = 0;
    int walked = 0;
    while (model.isGroupPassPending() && ++turns < 64) {
        // Tested at the start of a turn, while a pass is known to be pending. A layout asked for
        // now would be for a list with entries still missing.
        EXPECT_FALSE(model.isDeferredPassPending()) << "no layout of a part of the list, turn " << turns;
        QCoreApplication::sendPostedEvents();
        int const now = model.frameCalls().groupPassMembers;
        // The allowance is a slice for each top-level entry, which is loose. The test with many
        // groups holds the whole list to one slice a turn.
        EXPECT_LE(now - walked, topLevels * NContactList::kGroupPassSliceMembers) << turns;
        walked = now;
    }
    EXPECT_GE(turns, 4);
    EXPECT_FALSE(model.isGroupPassPending());
    // Settled turns bring the entries but leave the layout waiting, so it can be seen pending here
    // and is then run by hand.
    EXPECT_TRUE(model.isDeferredPassPending()) << "the layout follows the last entry";
    model.runDeferredPass();

    for (QString const& caption : { QStringLiteral("Друзья"), QStringLiteral("Работа") }) {
        Ptr<IZylContactGroup> const group = kernelTestGroup(world.zylAccount, caption);
        ASSERT_TRUE(group) << qPrintable(caption);
        EXPECT_EQ(model.item(group)->children().size(), members) << qPrintable(caption);
    }
    EXPECT_EQ(model.registeredObjectsCount(), 1 + topLevels + 2 * members);
    Ptr<IZylContact> const first = kernelTestZylContact(world.zylAccount, QStringLiteral("20000"));
    ASSERT_TRUE(first);
    EXPECT_EQ(model.items(first).size(), 1);
}

// Whatever the user or the server does while the passes of a list opened on
// a whole profile run, they end, the list is laid out, and each group shows
// its members once: one group of exactly a slice, one empty.
TEST_F(ContactListKernelTest, AListOpenedOnAWholeProfileEndsItsPassesWhateverHappensDuringThem)
{
    // One thing that can happen amid the passes. The name goes into the failure trace, and the
    // function is called once, after the first turn, with a world, account and model made for that
    // case alone.
    struct Case
    {
        char const* name;
        std::function<void(StorageWorld&, Ptr<IAccount> const&, CModel&)> during;
    };
    std::vector<Case> const cases {
        { "filter typed",
            [](StorageWorld&, Ptr<IAccount> const&, CModel& a_model) {
                a_model.setNameFilter(QStringLiteral("2"));
                a_model.setNameFilter(QString());
            } },
        { "groups off and on",
            [](StorageWorld&, Ptr<IAccount> const&, CModel& a_model) {
                a_model.setGroupsVisible(0);
                a_model.setGroupsVisible(1);
            } },
        { "filter left typed",
            [](StorageWorld&, Ptr<IAccount> const&, CModel& a_model) { a_model.setNameFilter(QStringLiteral("2")); } },
        { "offline left hidden",
            [](StorageWorld&, Ptr<IAccount> const&, CModel& a_model) { a_model.setOfflinesVisible(false); } },
        { "groups off", [](StorageWorld&, Ptr<IAccount> const&, CModel& a_model) { a_model.setGroupsVisible(0); } },
        { "offline hidden and shown",
            [](StorageWorld&, Ptr<IAccount> const&, CModel& a_model) {
                a_model.setOfflinesVisible(false);
                a_model.setOfflinesVisible(true);
            } },
        { "group renamed",
            [](StorageWorld&, Ptr<IAccount> const& a_account, CModel&) {
                dynamic_cast<IAccountInternal&>(*a_account)
                    .onGroupUpdated(1, { { PROPERTIES::Caption, QStringLiteral("Семья") } }, 0);
            } },
        { "group removed",
            [](StorageWorld&, Ptr<IAccount> const& a_account, CModel&) {
                // Group 2 is the smaller one, with exactly a slice of members. The larger group
                // stays, so there is still more than a slice to show at the end.
                dynamic_cast<IAccountInternal&>(*a_account).onGroupRemoved(2, 0);
            } },
        { "contacts moved, removed, renamed",
            [](StorageWorld&, Ptr<IAccount> const& a_account, CModel&) {
                IAccountInternal& connection = dynamic_cast<IAccountInternal&>(*a_account);
                // Contacts cross between the groups in both directions, one is removed and one
                // gets a new caption, all in one turn. Afterwards each must be counted in the
                // group where the kernel now has it, and nowhere else.
                connection.onContactMoved(QStringLiteral("20000"), 1, 2, 0);
                connection.onContactMoved(QStringLiteral("30001"), 2, 1, 0);
                connection.onContactRemoved(QStringLiteral("20002"), 1, 0);
                connection.onContactUpdated(
                    QStringLiteral("20003"), { { PROPERTIES::Caption, QStringLiteral("Я") } }, 0);
            } },
        { "everyone online",
            [](StorageWorld& a_world, Ptr<IAccount> const& a_account, CModel&) {
                // Reports a status change for every contact of both groups at once, so the passes
                // run over entries whose state changed after they began.
                IAccountInternal& connection = dynamic_cast<IAccountInternal&>(*a_account);
                for (auto zylContacts = a_world.zylAccount->zylContacts(); zylContacts->isValid();
                     zylContacts->next()) {
                    for (auto contacts = zylContacts->value()->contactsIterator(); contacts->isValid();
                         contacts->next())
                        connection.onContactStatusChanged(contacts->value()->uin(), ContactStatus::Online);
                }
            } },
    };
    int const members = 3 * NContactList::kGroupPassSliceMembers + 7;
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        StorageWorld world(disk);
        Ptr<IAccount> const account = world.addAccount(QStringLiteral("fake://"), QStringLiteral("1001"));
        QList<QPair<QString, QString>> contacts = kernelTestGroupOf(members, 20000, QStringLiteral("Друзья"));
        contacts << kernelTestGroupOf(NContactList::kGroupPassSliceMembers, 30000, QStringLiteral("Работа"));
        world.reportContactList(account, contacts);
        // Numbered 3 because the two reported groups already hold 1 and 2. An empty group has no
        // entry to bring in, and its pass must end all the same.
        dynamic_cast<IAccountInternal&>(*account).onGroupAdded(
            3, { { PROPERTIES::Caption, QStringLiteral("Пусто") } }, 0);
        settleKernelTestEvents();
        QGraphicsScene scene;
        QGraphicsView view(&scene);
        CModel model(world.zylAccount, &scene, nullptr, _new_ptr(new CPlugin(world.core->pluginManager())));
        model.setGroupsVisible(1);
        // One turn lets the passes start, and the assertion below makes sure they have not
        // finished. Without both, the event would strike before or after the passes and the case
        // would prove nothing.
        QCoreApplication::sendPostedEvents();
        ASSERT_TRUE(model.isGroupPassPending());

        c.during(world, account, model);
        settleKernelTestEvents();
        EXPECT_FALSE(model.isGroupPassPending());
        EXPECT_TRUE(model.isDeferredPassPending()) << "the list is laid out";
        model.runDeferredPass();

        int shown = 0;
        for (CItem* const top : model.root()->children()) {
            Ptr<IZylContactGroup> const group = NContactList::itemObjectAs<IZylContactGroup>(top);
            if (group && group->isUserGroup()) {
                // The tree is compared with what the kernel holds now, whatever the event changed.
                // This holds also for the cases that leave a filter or hidden offline contacts
                // behind: such entries stay children of their group and are hidden, not removed.
                // Groups that are not the user's own are left out of the comparison.
                EXPECT_EQ(top->children().size(), group->zylContactsCount()) << qPrintable(group->caption());
            }
            for (CItem* const child : top->children()) {
                if (Ptr<IZylContact> const zylContact = NContactList::itemObjectAs<IZylContact>(child)) {
                    EXPECT_EQ(model.items(zylContact).size(), 1);
                }
                ++shown;
            }
        }
        if (!model.isGroupsVisible()) {
            // With groups off there is no group entry to compare with, so the total is checked
            // instead: 3 slices and 7 from the first group and one slice from the second.
            EXPECT_EQ(shown, members + NContactList::kGroupPassSliceMembers);
        }
        // The checks in the loop pass on an empty tree. This one makes sure there were entries to
        // check.
        EXPECT_GT(shown, NContactList::kGroupPassSliceMembers);
    }
}

// Reports that come a turn at a time while the opening passes run, as a
// server sends additions for a while after a login, do not hold back the
// first layout: each addition asks its group for one more whole pass, and
// a layout that waited for all passes to end left the list blank until the
// reports stopped.
TEST_F(ContactListKernelTest, AdditionsEveryTurnDoNotHoldBackTheFirstLayoutOfAWholeProfile)
{
    ThreeSliceProfile profile(disk);
    int const members = profile.members;
    QGraphicsScene scene;
    QGraphicsView view(&scene);
    CModel model(profile.world.zylAccount, &scene, nullptr, _new_ptr(new CPlugin(profile.world.core->pluginManager())));
    IAccountInternal& connection = dynamic_cast<IAccountInternal&>(*profile.account);

    model.setGroupsVisible(1);
    int turn = 0;
    int walked = 0;
    // The loop ends as soon as a layout is asked for, whether or not passes are still pending:
    // with an addition each turn they may never all be over. Reaching 64 turns means the layout
    // was starved, and the assertion after the loop fails.
    for (; turn < 64 && !model.isDeferredPassPending(); ++turn) {
        connection.onContactStatusChanged(QString::number(20000 + turn), ContactStatus::Online);
        connection.onContactAdded(QString::number(90000 + turn), 1, {}, 0);
        QCoreApplication::sendPostedEvents();
        int const now = model.frameCalls().groupPassMembers;
        // The profile has one group, so a single slice is the limit. The additions may prolong the
        // walking but must not make any turn longer.
        EXPECT_LE(now - walked, NContactList::kGroupPassSliceMembers) << "turn " << turn;
        walked = now;
    }
    ASSERT_TRUE(model.isDeferredPassPending()) << "64 turns of reports and the list is still not laid out";
    model.runDeferredPass();
    Ptr<IZylContactGroup> const& friends = profile.friends;
    ASSERT_TRUE(friends);
    // At least, not exactly: some of the contacts added during the loop may already be in the
    // tree, but none of the original ones may be missing.
    EXPECT_GE(model.item(friends)->children().size(), members) << "the first layout shows the whole profile";

    settleKernelTestEvents();
    model.runDeferredPass();
    // After the loop, turn equals the number of times its body ran, and so the number of
    // additions. If it stops with turn at 3, the contacts 90000, 90001 and 90002 were added, and
    // the group must show members + 3.
    EXPECT_EQ(model.item(friends)->children().size(), members + turn) << "each addition shows too";
}

// Whatever asked for a layout before the list opened on a whole profile,
// or asks for one while its groups' first passes run, the first layout
// comes once each group's entries are in, not on a slice of them.
TEST_F(ContactListKernelTest, TheFirstLayoutOfAWholeProfileWaitsForItsEntriesWhateverAsksBefore)
{
    struct Case
    {
        char const* name;
        // Called before the groups are switched on, and so before the opening passes are asked
        // for.
        std::function<void(CModel&)> before;
        // Called right after the groups are switched on, with the passes pending and no turn run
        // yet.
        std::function<void(CModel&)> during;
    };
    auto const nothing = [](CModel&) {};
    QVector<Case> const cases {
        { "nothing", nothing, nothing },
        { "room set as the window opens", [](CModel& a_model) { a_model.setTopRoom(24); }, nothing },
        { "room set amid", nothing, [](CModel& a_model) { a_model.setTopRoom(24); } },
        { "view switched amid", nothing, [](CModel& a_model) { a_model.setViewType(NContactList::BriefView); } },
        { "filter typed amid", nothing, [](CModel& a_model) { a_model.setNameFilter(QStringLiteral("2")); } },
    };
    int const members = 4 * NContactList::kGroupPassSliceMembers;
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        StorageWorld world(disk);
        Ptr<IAccount> const account = world.addAccount(QStringLiteral("fake://"), QStringLiteral("1001"));
        world.reportContactList(account, kernelTestGroupOf(members, 20000, QStringLiteral("Друзья")));
        settleKernelTestEvents();
        QGraphicsScene scene;
        QGraphicsView view(&scene);
        CModel model(world.zylAccount, &scene, nullptr, _new_ptr(new CPlugin(world.core->pluginManager())));
        Ptr<IZylContactGroup> const friends = kernelTestGroup(world.zylAccount, QStringLiteral("Друзья"));
        ASSERT_TRUE(friends);
        c.before(model);
        model.setGroupsVisible(1);
        ASSERT_TRUE(model.isGroupPassPending());
        c.during(model);
        int turn = 0;
        for (; turn < 64 && model.isGroupPassPending(); ++turn) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            // Asked again after the turn's events, because the turn that ends the last pass may go
            // on to lay the list out. The counts have to be zero only while a pass is still
            // pending.
            if (model.isGroupPassPending()) {
                EXPECT_EQ(model.frameCalls().arrange, 0) << "arranged";
                EXPECT_EQ(model.frameCalls().deferredSlices, 0)
                    << "laid out on " << model.item(friends)->children().size() << " of " << members << " entries";
            }
        }
        expectLaidOutWhole(model, friends, members);
    }
}

// The list laid out after its opening passes, with reports coming amid
// them, stands as a full sort and layout of the same list would put it.
TEST_F(ContactListKernelTest, AWholeProfileOpenedAmidReportsIsLaidOutAsARefreshWouldLayIt)
{
    StorageWorld world(disk);
    Ptr<IAccount> const account = world.addAccount(QStringLiteral("fake://"), QStringLiteral("1001"));
    int const members = 3 * NContactList::kGroupPassSliceMembers;
    QList<QPair<QString, QString>> contacts = kernelTestGroupOf(members, 20000, QStringLiteral("Друзья"));
    contacts << kernelTestGroupOf(NContactList::kGroupPassSliceMembers + 3, 30000, QStringLiteral("Работа"));
    world.reportContactList(account, contacts);
    IAccountInternal& connection = dynamic_cast<IAccountInternal&>(*account);
    // Puts every seventh contact online before the model exists, so the opening passes meet a
    // group of mixed status and have something to sort.
    for (int i = 0; i < members; i += 7)
        connection.onContactStatusChanged(QString::number(20000 + i), ContactStatus::Online);
    settleKernelTestEvents();
    QGraphicsScene scene;
    QGraphicsView view(&scene);
    // The view is given a size far smaller than the list, so that both kinds of entry occur: near
    // ones with graphics and far ones without.
    view.resize(300, 600);
    CModel model(world.zylAccount, &scene, nullptr, _new_ptr(new CPlugin(world.core->pluginManager())));
    model.setGroupsVisible(1);
    // Each turn changes status, adds, and renames. At turn 3, for example, 20010 and 30003 come
    // online, 90003 is added to group 2 (1 + 3 % 2), 20103 gets a caption ending in 3, and group 2
    // gets its new name.
    for (int turn = 0; turn < 8; ++turn) {
        connection.onContactStatusChanged(QString::number(20001 + 3 * turn), ContactStatus::Online);
        connection.onContactStatusChanged(QString::number(30000 + turn), ContactStatus::Online);
        connection.onContactAdded(QString::number(90000 + turn), 1 + turn % 2, {}, 0);
        connection.onContactUpdated(
            QString::number(20100 + turn), { { PROPERTIES::Caption, QStringLiteral("А%1").arg(turn) } }, 0);
        if (turn == 3)
            connection.onGroupUpdated(2, { { PROPERTIES::Caption, QStringLiteral("Аврал") } }, 0);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    // Settled first so that all entries are in, laid out, then settled again so that whatever the
    // layout posted is done before positions are read.
    settleKernelTestEvents();
    model.runDeferredPass();
    settleKernelTestEvents();
    ASSERT_FALSE(model.isGroupPassPending());

    // Turns the tree into one line of text per entry, in tree order, so that a wrong order, a
    // wrong position and a wrong visibility all show as a differing line.
    auto const layout = [&] {
        QStringList rows;
        for (CItem* const top : model.root()->children()) {
            rows
                << QStringLiteral("%1 %2").arg(top->graphicsItem()->caption()).arg(top->graphicsItem()->scenePos().y());
            for (CItem* const child : top->children()) {
                // Far entries are placed without graphics of their own.
                NContactList::CContactListGraphicsItem* const graphics = child->graphicsItem();
                // The address of the linked object identifies the entry. It can be compared
                // because both readings come from the same model in the same run. An entry without
                // graphics gives -1 twice, which differs from hidden (0) and visible (1), so a
                // change in who has graphics counts too.
                rows << QStringLiteral("  %1 %2 %3")
                            .arg(quintptr(child->link().get()))
                            .arg(graphics ? int(graphics->isVisible()) : -1)
                            .arg(graphics ? graphics->scenePos().y() : -1);
            }
        }
        return rows;
    };
    QStringList const opened = layout();
    // Rules out two short lists that agree because the entries are missing from both.
    EXPECT_GT(opened.size(), members);
    // The refresh sorts and lays out the same list in full, and its result is the standard. The
    // first reading must be taken before it, as the refresh may move the entries.
    model.refresh();
    QStringList const refreshed = layout();
    ASSERT_EQ(opened.size(), refreshed.size());
    int differ = 0;
    for (int i = 0; i < opened.size(); ++i) {
        // The count goes up only for a row that differs, since the second operand is not evaluated
        // otherwise. The first five are printed and the rest only counted, so a shift of the whole
        // list does not flood the log.
        if (opened.at(i) != refreshed.at(i) && ++differ <= 5)
            ADD_FAILURE() << "row " << i << ": " << qPrintable(opened.at(i)) << " against "
                          << qPrintable(refreshed.at(i));
    }
    EXPECT_EQ(differ, 0);
}

// A window closed while its opening passes run, and opened again on the
// same profile, is laid out whole once the new window's passes are in.
TEST_F(ContactListKernelTest, AWindowReopenedAmidTheOpeningPassesIsLaidOutWhole)
{
    ThreeSliceProfile profile(disk);
    StorageWorld& world = profile.world;
    int const members = profile.members;
    Ptr<IZylContactGroup> const& friends = profile.friends;
    ASSERT_TRUE(friends);
    QGraphicsScene scene;
    QGraphicsView view(&scene);
    // The window is closed before any turn, after one and after two. With three slices in the
    // group, the pass is still pending each time, which the assertion inside checks.
    for (int closedAfter : { 0, 1, 2 }) {
        SCOPED_TRACE(closedAfter);
        {
            CModel first(world.zylAccount, &scene, nullptr, _new_ptr(new CPlugin(world.core->pluginManager())));
            first.setGroupsVisible(1);
            for (int turn = 0; turn < closedAfter; ++turn)
                QCoreApplication::sendPostedEvents();
            ASSERT_TRUE(first.isGroupPassPending());
        }
        // A turn is run between the two windows, with the first model gone and its scene and view
        // still in place, before the second model is built on them.
        QCoreApplication::sendPostedEvents();
        CModel model(world.zylAccount, &scene, nullptr, _new_ptr(new CPlugin(world.core->pluginManager())));
        model.setGroupsVisible(1);
        ASSERT_TRUE(model.isGroupPassPending());
        // The expected slice count is 0 because frameCalls belongs to the model, and this one is
        // new. Layouts made by the closed window do not count.
        runOpeningPasses(model, 0);
        expectLaidOutWhole(model, friends, members);
    }
}

// The sort switched while the opening passes run builds the list anew: its
// new passes bring every entry in and the list is laid out after them.
TEST_F(ContactListKernelTest, ASortSwitchedAmidTheOpeningPassesLeavesTheListWhole)
{
    ThreeSliceProfile profile(disk);
    StorageWorld& world = profile.world;
    int const members = profile.members;
    Ptr<IZylContactGroup> const& friends = profile.friends;
    ASSERT_TRUE(friends);
    QGraphicsScene scene;
    QGraphicsView view(&scene);
    CModel model(world.zylAccount, &scene, nullptr, _new_ptr(new CPlugin(world.core->pluginManager())));
    model.setGroupsVisible(1);
    QCoreApplication::sendPostedEvents();
    ASSERT_TRUE(model.isGroupPassPending());
    // Switches to the opposite of whatever the setting is, so the sort really changes whichever
    // way it is set by default.
    model.setSortingByNameEnabled(!model.isSortingByNameEnabled());
    // Read after the switch, so a layout slice that ran before this point is not held against the
    // new passes. From here the count must stand still until the passes end, and then either grow
    // or leave a layout pending.
    int const before = model.frameCalls().deferredSlices;
    runOpeningPasses(model, before);
    expectLaidOutWhole(model, friends, members, before);
}

// A returning user's profile of many groups opens a slice a turn in all,
// not a slice per group: 200 groups would walk 100,000 entries in one turn.
TEST_F(ContactListKernelTest, AWholeProfileOfManyGroupsOpensASliceATurn)
{
    StorageWorld world(disk);
    Ptr<IAccount> const account = world.addAccount(QStringLiteral("fake://"), QStringLiteral("1001"));
    int const groups = 20;
    int const perGroup = NContactList::kGroupPassSliceMembers;
    QList<QPair<QString, QString>> contacts;
    // Each group starts 1000 numbers after the last (100000, 101000, up to 119000), so the numbers
    // do not overlap as long as a slice is no more than 1000 members. A larger slice would put one
    // contact in two groups.
    for (int g = 0; g < groups; ++g)
        contacts << kernelTestGroupOf(perGroup, 100000 + g * 1000, QStringLiteral("Группа %1").arg(g));
    world.reportContactList(account, contacts);
    settleKernelTestEvents();
    QGraphicsScene scene;
    QGraphicsView view(&scene);
    CModel model(world.zylAccount, &scene, nullptr, _new_ptr(new CPlugin(world.core->pluginManager())));
    model.setGroupsVisible(1);
    ASSERT_TRUE(model.isGroupPassPending());
    int walked = 0;
    int largest = 0;
    // One slice a turn needs about one turn per group, so four times the number of groups leaves
    // room for turns that walk little and still ends a pass that never finishes.
    for (int turn = 0; turn < 4 * groups && model.isGroupPassPending(); ++turn) {
        QCoreApplication::sendPostedEvents();
        int const now = model.frameCalls().groupPassMembers;
        largest = qMax(largest, now - walked);
        walked = now;
    }
    EXPECT_FALSE(model.isGroupPassPending());
    // Equality, not a lower bound: with no reports coming in, each entry is walked exactly once,
    // and a group passed over twice would raise the sum.
    EXPECT_EQ(walked, groups * perGroup);
    EXPECT_LE(largest, NContactList::kGroupPassSliceMembers) << "of " << groups * perGroup << " entries";
}

// A list whose window goes while its passes run leaves nothing behind.
TEST_F(ContactListKernelTest, AListThatGoesDuringTheOpeningPassesLeavesNothingBehind)
{
    ThreeSliceProfile profile(disk);
    {
        QGraphicsScene scene;
        QGraphicsView view(&scene);
        CModel model(
            profile.world.zylAccount, &scene, nullptr, _new_ptr(new CPlugin(profile.world.core->pluginManager())));
        model.setGroupsVisible(1);
        QCoreApplication::sendPostedEvents();
        ASSERT_TRUE(model.isGroupPassPending());
    }
    // The model, its view and its scene are gone and the world remains. Whatever is still posted
    // is delivered now. Nothing is asserted: the test passes if these rounds run through without
    // touching the destroyed model.
    settleKernelTestEvents();
}

// A rename of a group of thousands brings its contacts to the new group a
// slice a turn, in the kernel and in the tree, each slice bounded, and ends
// as a rename in one turn did.
TEST_F(ContactListKernelTest, ARenameOfALargeGroupMovesItsContactsASliceATurn)
{
    KernelListModel list(disk);
    StorageWorld& world = list.world;
    Ptr<IAccount> const& account = list.account;
    CModel& model = list.model;
    // Two and a half slices, multiplied before dividing so that an odd slice loses no more than a
    // half. The last step of the move is thus a partial slice.
    int const friends = NKernel::CConnectionReader::kRegroupSlice * 5 / 2;
    list.load(kernelTestGroupOf(friends, 200000, QStringLiteral("Друзья"))
        << qMakePair(QStringLiteral("2004"), QStringLiteral("Работа")));

    dynamic_cast<IAccountInternal&>(*account).onGroupUpdated(
        1, { { PROPERTIES::Caption, QStringLiteral("Семья") } }, 0);
    // Counted before any event is delivered. The report itself moves a first slice and leaves the
    // rest for later turns, so the count must be above 0 and no more than one slice.
    int moved = kernelTestMembers(world.zylAccount, QStringLiteral("Семья"));
    EXPECT_GT(moved, 0);
    EXPECT_LE(moved, NKernel::CConnectionReader::kRegroupSlice) << "the report moved more than a slice";
    int turns = 0;
    int shown = 0;
    // Two counts are followed because the kernel and the tree advance separately, each with its
    // own slice size. The loop goes on until both have every contact, and the turn limit ends it
    // if one stalls.
    for (; turns < 64 && (moved < friends || shown < friends); ++turns) {
        QCoreApplication::sendPostedEvents();
        int const nowMoved = kernelTestMembers(world.zylAccount, QStringLiteral("Семья"));
        EXPECT_LE(nowMoved - moved, NKernel::CConnectionReader::kRegroupSlice) << "turn " << turns;
        moved = nowMoved;
        Ptr<IZylContactGroup> const family = kernelTestGroup(world.zylAccount, QStringLiteral("Семья"));
        // The kernel may hold the new group before the tree has an entry for it. Until then the
        // number shown is 0.
        int const nowShown = model.isRegistered(family) ? model.item(family)->children().size() : 0;
        EXPECT_LE(nowShown - shown, NContactList::kGroupPassSliceMembers) << "turn " << turns;
        shown = nowShown;
    }
    EXPECT_GT(turns, 2);
    settleKernelTestEvents();
    model.runDeferredPass();

    Ptr<IZylContactGroup> const family = kernelTestGroup(world.zylAccount, QStringLiteral("Семья"));
    ASSERT_TRUE(family);
    EXPECT_FALSE(kernelTestGroup(world.zylAccount, QStringLiteral("Друзья")));
    EXPECT_EQ(kernelTestMembers(world.zylAccount, QStringLiteral("Семья")), friends);
    ASSERT_TRUE(model.isRegistered(family, model.root()));
    EXPECT_EQ(model.item(family)->children().size(), friends);
    // Each lookup walks the list from its start, so looking up every contact would cost the square
    // of its length. Every 97th is taken as a sample, and the exact totals above cover the rest.
    for (int i = 0; i < friends; i += 97) {
        Ptr<IZylContact> const zylContact = kernelTestZylContact(world.zylAccount, QString::number(200000 + i));
        ASSERT_TRUE(zylContact);
        EXPECT_EQ(model.items(zylContact).size(), 1) << i;
    }
    EXPECT_EQ(model.item(kernelTestGroup(world.zylAccount, QStringLiteral("Работа")))->children().size(), 1);
    for (CItem* const top : model.root()->children()) {
        auto const* const group = qobject_cast<NContactList::CGroupItem*>(top);
        EXPECT_FALSE(group && group->group()->caption() == QStringLiteral("Друзья")) << "the old group's entry is gone";
    }
}

// A report that follows a rename sees the rename whole: the contacts still
// to be moved are moved first.
TEST_F(ContactListKernelTest, AReportThatFollowsARenameSeesItWhole)
{
    // No model is built here: this is about the kernel alone, and no events are delivered between
    // the two reports below.
    StorageWorld world(disk);
    Ptr<IAccount> const account = world.addAccount(QStringLiteral("fake://"), QStringLiteral("1001"));
    int const friends = NKernel::CConnectionReader::kRegroupSlice * 2;
    world.reportContactList(account, kernelTestGroupOf(friends, 200000, QStringLiteral("Друзья")));
    settleKernelTestEvents();
    IAccountInternal& connection = dynamic_cast<IAccountInternal&>(*account);

    connection.onGroupUpdated(1, { { PROPERTIES::Caption, QStringLiteral("Семья") } }, 0);
    // Some contacts must still be waiting to move, or the next report would have nothing to
    // complete and the test would pass without testing it.
    ASSERT_LT(kernelTestMembers(world.zylAccount, QStringLiteral("Семья")), friends);
    connection.onContactAdded(QStringLiteral("300000"), 1, {}, 0);

    // Holds without a single turn of the event loop: the addition first finished the move and then
    // put its own contact into group 1, which keeps its number under the new caption. The old
    // group is gone by the same call.
    EXPECT_EQ(kernelTestMembers(world.zylAccount, QStringLiteral("Семья")), friends + 1);
    EXPECT_FALSE(kernelTestGroup(world.zylAccount, QStringLiteral("Друзья")));
}

} // namespace
