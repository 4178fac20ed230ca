// Groups, Zyl contacts and protocol contacts saved and read against the
// accounts' own contact lists.
#include "cardnodes.h"
#include "fakes/storage_world.h"
#include "support/qt_printers.h"
#include "support/recording_sink.h"
#include "tree.h"
#include <weftline/logger/levels.h>
#include <zyl/kernel/iaccount.h>
#include <zyl/kernel/icontact.h>
#include <zyl/kernel/izylcontact.h>
#include <zyl/kernel/izylcontactgroup.h>

#include <gtest/gtest.h>

#include <QList>
#include <QPair>
#include <QSet>
#include <QUuid>

namespace {

using NAccountsPlugins::CZylAccountSerailizator;

// The id of the one Zyl contact in listTree(), to which the nodes from contactNode() refer.
QString const kListUuid = QStringLiteral("{6f1c8a52-3d7e-4b8a-9c1d-2e5f7a9b0c11}");

// Sorted, so that a comparison does not depend on the order in which the iterator gives the
// groups.
QStringList groupsOf(Ptr<IContact> const& a_contact)
{
    QStringList ids;
    for (Ptr<IIterator<IZylContactGroup>> it = a_contact->groups(); it->isValid(); it->next())
        ids << it->value()->id();
    ids.sort();
    return ids;
}

int zylContactCount(Ptr<IZylAccount> const& a_account)
{
    int count = 0;
    for (Ptr<IIterator<IZylContact>> it = a_account->zylContacts(); it->isValid(); it->next())
        ++count;
    return count;
}

// Sets the two sides of a load against each other: the world's live account, whose contact list
// may have been reported, and a tree that stands for the saved file. A test assigns the tree to
// m_root and calls load(), or calls skipLoad() and save() to see what is written.
class ContactListNodesTest : public ::testing::Test
{
protected:
    ContactListNodesTest()
        : world(disk)
        , account(world.addAccount(QStringLiteral("fake://"), QStringLiteral("1001")))
        , serializer(world.serializer(NSerialize::LocalSerialize))
    {
        // Tests below compare the error records in full, so those of the set-up are dropped.
        logRecords().take();
    }

    // A tree with the account and the given groups, Zyl contacts and
    // contacts lists.
    NSerialize::CNodePtr listTree(NSerialize::CNodePtr const& a_groups, NSerialize::CNodePtr const& a_contacts)
    {
        // append() returns the node it added, so in the chained calls below the second append()
        // goes one level deeper: account under accounts, zyl_contact under zyl_contacts.
        NSerialize::CNodePtr const root = node(QStringLiteral("zyl_account"));
        root->append(QStringLiteral("accounts"), QString())
            ->append(node(QStringLiteral("account"),
                { QStringLiteral("id=fake://1001"), QStringLiteral("uin=1001"), QStringLiteral("protocol=fake://"),
                    QStringLiteral("network=fake") }));
        root->append(a_groups);
        root->append(node(QStringLiteral("zyl_contacts")))
            ->append(node(QStringLiteral("zyl_contact"), { "id=" + kListUuid }));
        root->append(a_contacts);
        return root;
    }

    static NSerialize::CNodePtr contactNode(QString const& a_uin, QStringList const& a_groupIds)
    {
        NSerialize::CNodePtr const made = node(QStringLiteral("contact"),
            { "id=fake://" + a_uin, QStringLiteral("account_id=fake://1001"), "zyl_contact_id=" + kListUuid,
                "uin=" + a_uin });
        NSerialize::CNodePtr const groups = made->append(QStringLiteral("groups"), QString());
        for (QString const& id : a_groupIds)
            groups->append(QStringLiteral("id"), id);
        return made;
    }

    // The world is built on the disk, and the account and the serializer come from the world, so
    // the order of these members matters.
    StorageDisk disk;
    StorageWorld world;
    Ptr<IAccount> account;
    std::unique_ptr<CZylAccountSerailizator> serializer;
};

TEST_F(ContactListNodesTest, AContactTheLoadedListDoesNotHoldIsIgnored)
{
    // The report holds no contacts, yet it makes the list loaded, and from then on a contact that
    // the file alone knows is not made. Tests that load without a report get the file's contacts
    // made instead.
    world.reportContactList(account);
    ASSERT_TRUE(account->isContactListLoaded());
    NSerialize::CNodePtr const contacts = node(QStringLiteral("contacts"));
    contacts->append(contactNode(QStringLiteral("2001"), {}));
    serializer->m_root = listTree(node(QStringLiteral("groups")), contacts);
    ASSERT_TRUE(serializer->load());
    EXPECT_EQ(zylContactCount(world.zylAccount), 0) << "no Zyl contact is made for it";
    EXPECT_FALSE(world.zylAccount->zylContactById(kListUuid)) << "the file's Zyl contact was only held";
    // The save drops the node too, so the contact does not come back with a later load.
    serializer->save();
    EXPECT_EQ(shape(serializer->m_root->value(QStringLiteral("contacts"))), QStringLiteral("contacts"));
}

// 2001 is in the incoming group alone and gets no node. 2002, in the null group, gets a node with
// an empty groups element. 2003 is in a user's group and in the incoming one, and its node names
// just the user's.
TEST_F(ContactListNodesTest, AContactOnlyInTheIncomingGroupHasNoNode)
{
    Ptr<IZylContactGroup> const friends = world.addGroup(QStringLiteral("Друзья"));
    world.addContact(account, QStringLiteral("2001"), { world.zylAccount->incomGroup() });
    world.addContact(account, QStringLiteral("2002"), { world.zylAccount->nullGroup() });
    world.addContact(account, QStringLiteral("2003"), { friends, world.zylAccount->incomGroup() });
    // With nothing to read, the tree comes from save() and the live contacts.
    serializer->skipLoad();
    serializer->save();
    NSerialize::CNodePtr const contacts = serializer->m_root->value(QStringLiteral("contacts"));
    QStringList uins;
    for (NSerialize::CNodePtr const& contact : *contacts)
        uins << NAccountsPlugins::childText(contact, QStringLiteral("uin")) + ':'
                + shape(contact->value(QStringLiteral("groups")));
    EXPECT_EQ(uins, QStringList({ "2002:groups", "2003:groups(id=Друзья)" }));
}

TEST_F(ContactListNodesTest, ARefusedGroupNodeCostsOnlyItself)
{
    NSerialize::CNodePtr const groups = node(QStringLiteral("groups"));
    groups->append(node(QStringLiteral("group"), { QStringLiteral("id=один"), QStringLiteral("caption=один") }));
    // An id without a value. The node stands between two good ones, so the test sees whether the
    // load goes on after it.
    groups->append(node(QStringLiteral("group"), { QStringLiteral("id"), QStringLiteral("caption=два") }));
    groups->append(node(QStringLiteral("group"), { QStringLiteral("id=три"), QStringLiteral("caption=три") }));
    serializer->m_root = listTree(groups, node(QStringLiteral("contacts")));
    ASSERT_TRUE(serializer->load());
    EXPECT_EQ(logRecords().take(mlog::LL_ERROR), std::vector<std::wstring>({ L"Ошибка при загрузке: invalide group" }));
    EXPECT_TRUE(world.zylAccount->groupById(QStringLiteral("один")));
    EXPECT_FALSE(world.zylAccount->groupById(QStringLiteral("два")));
    EXPECT_TRUE(world.zylAccount->groupById(QStringLiteral("три")));
}

// The same world is loaded twice, first from a tree with no groups element and then from one whose
// groups element is empty. The first keeps both groups; the second removes the group nobody is in.
TEST_F(ContactListNodesTest, GroupsTheFileDoesNotNameGoOnlyWhenItHasAGroupsList)
{
    Ptr<IZylContactGroup> const empty = world.addGroup(QStringLiteral("Пустая"));
    Ptr<IZylContactGroup> const used = world.addGroup(QStringLiteral("Занятая"));
    world.addContact(account, QStringLiteral("2009"), { used });

    NSerialize::CNodePtr const withoutGroups
        = listTree(node(QStringLiteral("groups")), node(QStringLiteral("contacts")));
    // listTree() always puts the node in, so it is taken out again here.
    withoutGroups->remove(QStringLiteral("groups"));
    serializer->m_root = withoutGroups;
    ASSERT_TRUE(serializer->load());
    EXPECT_TRUE(world.zylAccount->groupById(QStringLiteral("Пустая"))) << "a missing list says nothing";

    // The serializer starts over for the second tree, while the world's groups stay as the first
    // load left them.
    serializer->reset();
    serializer->m_root = listTree(node(QStringLiteral("groups")), node(QStringLiteral("contacts")));
    ASSERT_TRUE(serializer->load());
    // The test still holds the group, so it can be asked after the account has let it go.
    EXPECT_FALSE(empty->isInZylAccount()) << "an empty group the list does not name";
    EXPECT_TRUE(used->isInZylAccount()) << "a group that holds a Zyl contact";
}

// An empty id and one that names no group are both passed over. 2001 has an empty id ahead of a
// good one and keeps the good one; 2002 has no usable id and falls into the null group.
TEST_F(ContactListNodesTest, AnEmptyGroupIdIsSkippedLikeAnUnknownOne)
{
    world.addGroup(QStringLiteral("Друзья"));
    NSerialize::CNodePtr const groups = node(QStringLiteral("groups"));
    groups->append(node(QStringLiteral("group"), { QStringLiteral("id=Друзья"), QStringLiteral("caption=Друзья") }));
    NSerialize::CNodePtr const contacts = node(QStringLiteral("contacts"));
    contacts->append(contactNode(QStringLiteral("2001"), { QString(), QStringLiteral("Друзья") }));
    contacts->append(contactNode(QStringLiteral("2002"), { QStringLiteral("нет такой"), QString() }));
    serializer->m_root = listTree(groups, contacts);
    ASSERT_TRUE(serializer->load());
    // Unlike a group node without an id, such an entry in a contact's groups is not logged as an
    // error.
    EXPECT_TRUE(logRecords().take(mlog::LL_ERROR).empty());

    Ptr<IZylContact> const zylContact = world.zylAccount->zylContactById(kListUuid);
    ASSERT_TRUE(zylContact) << "the contacts are bound to the file's Zyl contact";
    QStringList seen;
    for (Ptr<IIterator<IContact>> it = zylContact->contactsIterator(); it->isValid(); it->next())
        seen << it->value()->uin() + ':' + groupsOf(it->value()).join(',');
    seen.sort();
    EXPECT_EQ(seen, QStringList({ "2001:Друзья", "2002:" + world.zylAccount->nullGroup()->id() }));
}

// The two sources disagree about the group: the report says one and the file another. The reported
// group stays, while the tie to the Zyl contact is taken from the file.
TEST_F(ContactListNodesTest, AReportedContactKeepsItsGroupsAndTakesTheFilesZylContact)
{
    world.addGroup(QStringLiteral("Работа"));
    world.reportContactList(account, { { QStringLiteral("2001"), QStringLiteral("Друзья") } });
    // The id of a live contact ends with a hash sign and the uin of its account, here 1001.
    Ptr<IContact> const contact = world.zylAccount->contactById(QStringLiteral("fake://2001#1001"));
    ASSERT_TRUE(contact);
    NSerialize::CNodePtr const contacts = node(QStringLiteral("contacts"));
    contacts->append(contactNode(QStringLiteral("2001"), { QStringLiteral("Работа") }));
    NSerialize::CNodePtr const groups = node(QStringLiteral("groups"));
    // The file lists both groups, so the contact does not stay out of the second one merely
    // because that group is unknown.
    for (QString const& caption : { QStringLiteral("Друзья"), QStringLiteral("Работа") })
        groups->append(node(QStringLiteral("group"), { "id=" + caption, "caption=" + caption }));
    serializer->m_root = listTree(groups, contacts);
    ASSERT_TRUE(serializer->load());
    EXPECT_EQ(groupsOf(contact), QStringList({ "Друзья" }));
    ASSERT_TRUE(contact->zylContact());
    EXPECT_EQ(contact->zylContact()->id(), kListUuid);
}

// A Zyl contact left with one member keeps the name the user gave it, as
// the file holds it, over the member's own.
TEST_F(ContactListNodesTest, AStoredNameOfAZylContactOutlivesItsOneMember)
{
    NSerialize::CNodePtr const contacts = node(QStringLiteral("contacts"));
    contacts->append(contactNode(QStringLiteral("2001"), {}));
    // contactNode() writes no caption, so one is added to the finished node.
    contacts->first()->append(QStringLiteral("caption"), QStringLiteral("Мама"));
    serializer->m_root = listTree(node(QStringLiteral("groups")), contacts);
    // This caption differs from the member's, which shows whose name wins. Its ampersand and angle
    // brackets must come through as plain text.
    serializer->m_root->value(QStringLiteral("zyl_contacts"))
        ->first()
        ->append(QStringLiteral("caption"), QStringLiteral("Мама & <папа>"));
    ASSERT_TRUE(serializer->load());
    Ptr<IZylContact> const zylContact = world.zylAccount->zylContactById(kListUuid);
    ASSERT_TRUE(zylContact);
    EXPECT_EQ(zylContact->caption(), QStringLiteral("Мама & <папа>"));
    // The member keeps its own name: the two captions do not overwrite each other.
    EXPECT_EQ(world.zylAccount->contactById(QStringLiteral("fake://2001#1001"))->caption(), QStringLiteral("Мама"));
}

// A walk that a change drops after some slices of a list the load left as
// nodes has brought those nodes in line already: the walk that follows must
// still tell the change. Of a list kept packed it has changed nothing yet,
// and the names put back leave nothing to tell.
TEST_F(ContactListNodesTest, AWalkDroppedMidwayStillTellsItsChange)
{
    QList<QPair<QString, QString>> reported;
    // Two slices of contacts, to give the walk a middle in which it can be dropped.
    for (int i = 0; i < int(CZylAccountSerailizator::kSaveSlice) * 2; ++i)
        reported.append({ QString::number(5000 + i), QStringLiteral("Друзья") });
    world.reportContactList(account, reported);
    QList<Ptr<IContact>> contacts;
    for (auto const& contact : reported)
        contacts << world.zylAccount->contactById("fake://" + contact.first + "#1001");
    // The loops below use each contact without a check, so a missing one has to end the test here.
    ASSERT_FALSE(contacts.contains(nullptr));
    serializer->skipLoad();
    // The passes differ in the form the list has when the walk begins. They share the contacts, so
    // each pass first gives them the old name and saves it, as the state that later changes are
    // measured against.
    for (bool const asNodes : { true, false }) {
        SCOPED_TRACE(asNodes ? "a list of nodes" : "a packed list");
        for (Ptr<IContact> const& contact : contacts)
            contact->setPureCaption(QStringLiteral("старое"));
        serializer->save();
        NSerialize::CNodePtr const list = serializer->m_root->value(QStringLiteral("contacts"));
        // A full save() leaves the list packed, and both passes start from that.
        ASSERT_TRUE(list->isPacked());
        NSerialize::CPackedBytes const block = list->packed();
        // Asking for the children turns the packed list into nodes, which the walk then changes in
        // place.
        if (asNodes)
            list->children();
        for (Ptr<IContact> const& contact : contacts)
            contact->setPureCaption(QStringLiteral("новое"));
        QSet<QString> written;
        // Collects the ids of the contacts whose new name has already reached the tree. A packed
        // list is passed over, since going through its items would turn it into nodes and make
        // this pass the same as the other.
        auto const takeWritten = [&] {
            if (list->isPacked())
                return;
            for (NSerialize::CNodePtr const& item : *list) {
                NSerialize::CNodePtr const caption = item->value(QStringLiteral("caption"));
                if (caption && caption->text() == QStringLiteral("новое"))
                    written.insert(item->value(QStringLiteral("id"))->text());
            }
        };
        CZylAccountSerailizator::SectionStep step;
        int steps = 0;
        // With nodes, the walk is stopped as soon as a new name shows in the tree. In a packed
        // list none can be seen, so it is stopped after three steps.
        do {
            step = serializer->saveSectionStep(3);
            takeWritten();
        } while (!step.done && (asNodes ? written.isEmpty() : ++steps < 3));
        // A walk that had come to its end would leave nothing to drop.
        ASSERT_FALSE(step.done);
        // The address is compared and not the content: the same pointer means that the block was
        // not replaced.
        if (!asNodes)
            EXPECT_EQ(list->packed().data(), block.data()) << "the list keeps its block until the walk is over";
        // Only the names written so far stay changed.
        int kept = 0;
        // Names not yet written go back to the old one, so that contacts and nodes agree again and
        // the next walk finds no difference of its own. In the packed pass written is empty, and
        // every name goes back.
        for (Ptr<IContact> const& contact : contacts) {
            if (!written.contains(contact->id()))
                contact->setPureCaption(QStringLiteral("старое"));
            else
                ++kept;
        }
        ASSERT_EQ(kept, written.size());
        // At least one contact must have stayed unwritten, or the walk was not dropped midway.
        ASSERT_LT(kept, contacts.size());
        serializer->dropSectionStep();
        // A new walk runs to its end, and its last step tells whether the section changed.
        for (step = serializer->saveSectionStep(3); !step.done; step = serializer->saveSectionStep(3)) { }
        // True for nodes, which the dropped walk had altered without its change being told; false
        // for the packed list, whose saved names and live names are equal again.
        EXPECT_EQ(step.changed, asNodes);
        // The finished walk has told the change, so a full save must not tell it a second time.
        EXPECT_FALSE(serializer->save()) << "nothing left to change";
    }
}

} // namespace
