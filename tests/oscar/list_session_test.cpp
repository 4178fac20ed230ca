#include "oscar/fakes/oscarsession.h"
#include "support/qt_printers.h"

#include "oscarcontactlist.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace NZylNetwork;
using namespace NZylNetwork::NOscar;
using sandbox::oscar::Fault;
using sandbox::oscar::ListItem;
using sandbox::oscar::Trigger;

namespace {

class ListSessionTest : public OscarSessionTest
{
protected:
    // The names of the calls the account heard, in order.
    QStringList callNames() const
    {
        QStringList names;
        for (AccountCall const& call : m_account.calls)
            names << call.name;
        return names;
    }

    // The stand-in's items of 100001 named a_name.
    QList<ListItem> worldItems(QString const& a_name) const
    {
        QList<ListItem> found;
        for (ListItem const& item : m_world.user(QStringLiteral("100001"))->list) {
            if (item.name == a_name)
                found << item;
        }
        return found;
    }

    // The item of the last 13/08 the stand-in received.
    ListItem lastAddition() const
    {
        // Searched from the newest SNAC back, so an addition made earlier in the same test is not
        // taken for the current one. With no 13/08 at all, or one without items, a default
        // ListItem comes back.
        QList<sandbox::oscar::Snac> const edits = m_bos.receivedSnacs(0x0013);
        for (int at = edits.size() - 1; at >= 0; --at) {
            if (edits.at(at).subtype == 0x0008)
                return sandbox::oscar::BosServer::readItems(edits.at(at).body).value(0);
        }
        return {};
    }
};

TEST_F(ListSessionTest, AListInThreePartsIsStoredAndLoadedOnce)
{
    // One item per part splits the root group, "Friends" and 100002 over three parts. The load has
    // to wait for the last part before it reports the list, and report it once.
    m_bos.setListPartSize(1);
    ASSERT_TRUE(signOn());
    ASSERT_TRUE(loadList());
    // Lets calls still queued in the event loop arrive, so that a second onContactListLoaded would
    // show up in the comparison below.
    QCoreApplication::processEvents();

    EXPECT_EQ((QStringList { "onGroupAdded", "onContactAdded", "onContactListLoaded" }), callNames());
    EXPECT_EQ(QVariantList({ QVariant(1), QVariant(QVariantHash { { "caption", "Friends" } }), QVariant(0ull) }),
        m_account.calls.at(0).arguments);
    EXPECT_EQ(QVariant(1), m_account.calls.at(1).arguments.at(1));
    ASSERT_TRUE(m_connection->contactList());
    // The root group has id 0. It is kept in the store although the account hears no onGroupAdded
    // for it.
    EXPECT_TRUE(m_connection->contactList()->findGroupById(0));
    EXPECT_TRUE(m_connection->contactList()->findContactByUin(QStringLiteral("100002"), 1));
}

// At the process's end the session's store goes to the keeper whole, held
// by the plug-in no longer: the connection's end frees none of its entries.
TEST_F(ListSessionTest, TheStoreLeftToTheProcessEndOutlivesItsConnection)
{
    ASSERT_TRUE(signOn());
    ASSERT_TRUE(loadList());
    std::vector<std::shared_ptr<void const>> kept;
    auto const keep = [&kept](std::shared_ptr<void const> a_memory) { kept.push_back(std::move(a_memory)); };
    m_icq->leaveToProcessEnd(keep);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_FALSE(m_connection->contactList());
    // A second call must hand over nothing more, as the store already belongs to the keeper.
    m_icq->leaveToProcessEnd(keep);
    EXPECT_EQ(kept.size(), 1u) << "left once";

    // The cast back from void is valid because the memory handed over is a COscarContactList. It
    // also adds a second owner beside kept.front(), which is why a use count of 2 is expected
    // below.
    auto const store = std::static_pointer_cast<COscarContactList const>(kept.front());
    delete m_connection;
    // Both pointers to the deleted connection are cleared, so that neither dangles while the
    // fixture is torn down.
    m_connection = nullptr;
    m_account.connection = nullptr;
    EXPECT_EQ(store.use_count(), 2) << "only the keeper and the test hold it";
    EXPECT_TRUE(store->findGroupById(1));
    EXPECT_TRUE(store->findContactByUin(QStringLiteral("100002"), 1));
}

// A list of more contacts than 16 bits number repeats item ids across
// groups: each item arrives, none replaces another.
TEST_F(ListSessionTest, ContactsOfOneItemIdInTwoGroupsBothArrive)
{
    // The numbers in a ListItem are group id, item id and type. "Work" is group 2 (item id 0, type
    // 1) and 100003 is item 5 in group 2 (type 0, a contact), so an item id identifies a contact
    // only together with its group.
    m_world.user(QStringLiteral("100001"))->list << ListItem { QStringLiteral("Work"), 2, 0, 1, {} }
                                                 << ListItem { QStringLiteral("100003"), 2, 5, 0, {} };
    ASSERT_TRUE(signOn());
    ASSERT_TRUE(loadList());

    QStringList added;
    for (AccountCall const& call : m_account.calls) {
        if (call.name == QLatin1String("onContactAdded"))
            added << call.arguments.at(0).toString() + QLatin1Char('/') + call.arguments.at(1).toString();
    }
    EXPECT_EQ((QStringList { "100002/1", "100003/2" }), added);
    EXPECT_NE(nullptr, m_connection->contactList()->findContactByUin(QStringLiteral("100002"), 1));
}

// SSI sets no order within a list: a server that lists a contact ahead of
// its group, in the same part or an earlier one, still has the contact
// arrive under its group.
TEST_F(ListSessionTest, AContactListedBeforeItsGroupArrivesAfterIt)
{
    using sandbox::oscar::BosServer;
    sandbox::oscar::User& self = *m_world.user(QStringLiteral("100001"));
    self.list = {
        ListItem { QStringLiteral("100002"), 1, 1, 0, { { 0x0131, QStringLiteral("Борис").toUtf8() } } },
        ListItem { QString(), 0, 0, 1, { { 0x00C8, QByteArray::fromHex("0001") } } },
        ListItem { QStringLiteral("General"), 1, 0, 1, { { 0x00C8, QByteArray::fromHex("0001") } } },
        ListItem { QString(), 0, 0xFFFF, 4, { { 0x00CA, QByteArray::fromHex("04") } } },
    };
    // A fixed stamp makes the last four bytes of the expected body known: 6b31a4f8.
    self.listStamp = 0x6B31A4F8;
    QList<QByteArray> items;
    for (ListItem const& item : self.list)
        items << BosServer::itemBytes(item);
    // After a zero byte comes the item count, 0004, then each item as name length, name, group id,
    // item id, type, TLV length and TLVs. For the first item the TLV length is 000e: two bytes of
    // type, two of length, and 000a for the ten UTF-8 bytes of the five Cyrillic letters.
    // fromHex() skips the blanks between the groups of digits.
    ASSERT_EQ(QByteArray::fromHex("000004"
                                  "0006313030303032000100010000000e0131000ad091d0bed180d0b8d181"
                                  "00000000000000010006 00c800020001"
                                  "000747656e6572616c00010000000100 0600c800020001"
                                  "00000000ffff00040005 00ca000104"
                                  "6b31a4f8"),
        BosServer::listPartBody(items, self.listStamp))
        << "the list as that server sends it";

    // With 0 the contact and its group share a part; with 1 the contact arrives a whole part
    // earlier and has to be held back until the group is known. signOn() forgets the calls of the
    // round before, so each round compares its own.
    for (int const partSize : { 0, 1 }) {
        SCOPED_TRACE(testing::Message() << "items per part " << partSize);
        m_bos.setListPartSize(partSize);
        ASSERT_TRUE(signOn());
        ASSERT_TRUE(loadList());
        QCoreApplication::processEvents();

        EXPECT_EQ((QStringList { "onGroupAdded", "onContactAdded", "onContactListLoaded" }), callNames());
        // value() is used because the check above does not stop the test: with a call missing,
        // at() would run past the end of the list, while value() gives an empty one that fails the
        // comparison.
        EXPECT_EQ(QVariant(1), m_account.calls.value(0).arguments.value(0));
        EXPECT_EQ(QVariant("100002"), m_account.calls.value(1).arguments.value(0));
        EXPECT_EQ(QVariant(1), m_account.calls.value(1).arguments.value(1));
        EXPECT_TRUE(m_connection->contactList()->findContactByUin(QStringLiteral("100002"), 1));
    }
}

TEST_F(ListSessionTest, AnUnchangedListLoadsWithNothingStored)
{
    m_bos.setListUnchanged(true);
    ASSERT_TRUE(signOn());
    ASSERT_TRUE(loadList());

    EXPECT_EQ(QStringList { "onContactListLoaded" }, callNames());
    // Type 0 is a contact, so the store exists but holds none.
    EXPECT_FALSE(m_connection->contactList()->findEntryByType(0));
}

TEST_F(ListSessionTest, AContactNewToTheListIsAddedAwaitingAuthorisation)
{
    ASSERT_TRUE(signOn());
    ASSERT_TRUE(loadList());
    m_account.take();

    m_account.connection->addContact(QStringLiteral("100004"), 1, 5, QStringLiteral("Dan"));
    ASSERT_TRUE(waitFor([&] { return heard(QStringLiteral("onSuccess(5)")); }));
    // TLV 0x0066 marks the contact as awaiting authorisation, and 0x0131 carries its caption.
    EXPECT_TRUE(lastAddition().tlvs.contains(0x0066));
    EXPECT_EQ(QByteArray("Dan"), lastAddition().tlvs.value(0x0131));
    EXPECT_EQ((QStringList { "onContactAdded", "onSuccess" }), callNames());
    EXPECT_EQ(1, worldItems(QStringLiteral("100004")).size());

    // 100002 is already on the list in group 1, so its addition to another group does not await
    // authorisation again. No caption is passed, so no 0x0131 may be sent either.
    m_account.connection->addContact(QStringLiteral("100002"), 2, 6, QString());
    ASSERT_TRUE(waitFor([&] { return heard(QStringLiteral("onSuccess(6)")); }));
    EXPECT_FALSE(lastAddition().tlvs.contains(0x0066));
    EXPECT_FALSE(lastAddition().tlvs.contains(0x0131));
}

TEST_F(ListSessionTest, ARefusedEditLeavesTheStoreAsItWas)
{
    ASSERT_TRUE(signOn());
    ASSERT_TRUE(loadList());
    // A non-zero result, and a reply of the list family without any.
    std::function<void()> const refusals[] = {
        [&] { m_bos.setEditResult(0x000E); },
        [&] {
            m_bos.setFault(Trigger::snac(0x0013, 0x0008), { Fault::ErrorReply, 0 });
        },
    };
    quint64 cookie = 10;
    // Each refusal is set up just before its own edit; the cookies are 11 and 12.
    for (std::function<void()> const& refuse : refusals) {
        refuse();
        m_account.take();
        m_account.connection->addGroup(QStringLiteral("Work"), ++cookie);
        // Waits for whatever call comes first, so an unexpected success ends the wait too and is
        // shown by the comparison.
        ASSERT_TRUE(waitFor([&] { return !m_account.calls.isEmpty(); }));
        EXPECT_EQ(QStringList { QStringLiteral("onError(%1, 16)").arg(cookie) }, m_account.texts());
        // Beyond leaving a false entry, a "Work" kept from the first round would make the second
        // addGroup() fail as a duplicate name, with the same error 16, before the server was
        // asked.
        EXPECT_FALSE(m_connection->contactList()->findGroupByName(QStringLiteral("Work")));
    }
}

TEST_F(ListSessionTest, AMoveIsOneGroupOfEditsAndReachesTheAccountAsRemovalAndAddition)
{
    ASSERT_TRUE(signOn());
    ASSERT_TRUE(loadList());
    m_account.take();
    // Signing on and loading already sent SNACs of the list family; the count lets the checks look
    // at those of the move alone.
    int const before = m_bos.receivedSnacs(0x0013).size();

    // The arguments are the contact, the new group, the old group and the cookie: 100002 goes from
    // group 1 to group 2.
    m_account.connection->moveContact(QStringLiteral("100002"), 2, 1, 8);
    ASSERT_TRUE(waitFor([&] { return heard(QStringLiteral("onSuccess(8)")); }));
    ASSERT_TRUE(waitFor([&] { return bosSnacs(0x0013).size() == before + 5; }));

    // 13/11 and 13/12 open and close the group of edits, with the deletion (13/0A) ahead of the
    // addition (13/08). The update (13/09) goes out before the group is opened.
    EXPECT_EQ((QStringList { "13/09", "13/11", "13/0A", "13/08", "13/12" }), bosSnacs(0x0013).mid(before));
    EXPECT_EQ((QStringList { "onContactUpdated", "onContactRemoved", "onContactAdded", "onSuccess" }), callNames());
    EXPECT_EQ(QVariant(1), m_account.calls.at(1).arguments.at(1));
    EXPECT_EQ(QVariant(2), m_account.calls.at(2).arguments.at(1));
    QList<ListItem> const moved = worldItems(QStringLiteral("100002"));
    ASSERT_EQ(1, moved.size());
    EXPECT_EQ(2, moved.at(0).groupId);
    // The icon hash has to travel to the new item, since the old item that held it is deleted.
    EXPECT_TRUE(moved.at(0).tlvs.contains(0x00D5));
    EXPECT_TRUE(m_account.requests.isEmpty());
}

TEST_F(ListSessionTest, AMoveWhoseDeletionIsRefusedFails)
{
    ASSERT_TRUE(signOn());
    ASSERT_TRUE(loadList());
    m_bos.setFault(Trigger::snac(0x0013, 0x000A), { Fault::ErrorReply, 0 });
    m_account.take();

    m_account.connection->moveContact(QStringLiteral("100002"), 2, 1, 8);
    // The prefix leaves out the error code, so a wrong code ends the wait at once and is reported
    // by the next check.
    ASSERT_TRUE(waitFor([&] { return heard(QStringLiteral("onError(8")); }));
    EXPECT_TRUE(heard(QStringLiteral("onError(8, 16)")));
    EXPECT_FALSE(heard(QStringLiteral("onSuccess(8)")));
}

// The server refuses the deletion half and applies the addition: the
// addition is taken back, on the server and in the account, and the move fails.
TEST_F(ListSessionTest, AMoveWhoseDeletionAloneIsRefusedTakesItsAdditionBack)
{
    ASSERT_TRUE(signOn());
    ASSERT_TRUE(loadList());
    // Unlike the fault in the test above, this turns down one deletion and lets the addition in
    // the same group of edits through, which would leave 100002 in both groups.
    m_bos.refuseDeletions(1, 0x000A);
    m_account.take();

    m_account.connection->moveContact(QStringLiteral("100002"), 2, 1, 8);
    ASSERT_TRUE(waitFor([&] { return heard(QStringLiteral("onError(8")); }));
    EXPECT_TRUE(heard(QStringLiteral("onError(8, 16)")));
    QList<ListItem> const items = worldItems(QStringLiteral("100002"));
    ASSERT_EQ(1, items.size());
    EXPECT_EQ(1, items.at(0).groupId);
    // The addition is announced before the move is known to have failed, so the account must also
    // hear its removal. Both calls name group 2, and the contact in group 1 is never reported as
    // removed.
    EXPECT_EQ((QStringList { "onContactUpdated", "onContactAdded", "onContactRemoved", "onError" }), callNames());
    EXPECT_EQ(QVariant(2), m_account.calls.at(1).arguments.at(1));
    EXPECT_EQ(QVariant(2), m_account.calls.at(2).arguments.at(1));
    EXPECT_EQ(nullptr, m_connection->contactList()->findContactByUin(QStringLiteral("100002"), 2));
    EXPECT_NE(nullptr, m_connection->contactList()->findContactByUin(QStringLiteral("100002"), 1));
}

TEST_F(ListSessionTest, ChangingACaptionKeepsTheItemsOtherTlvs)
{
    ASSERT_TRUE(signOn());
    ASSERT_TRUE(loadList());

    // Only the caption is passed. The icon hash and TLV 0x015C have to come from the item as it
    // was loaded, or the edit would wipe them on the server.
    m_account.connection->modifyContact(QStringLiteral("100002"), { { "caption", "Robert" } }, 9);
    ASSERT_TRUE(waitFor([&] { return heard(QStringLiteral("onSuccess(9)")); }));

    QList<ListItem> const changed = worldItems(QStringLiteral("100002"));
    ASSERT_EQ(1, changed.size());
    EXPECT_EQ(QByteArray("Robert"), changed.at(0).tlvs.value(0x0131));
    EXPECT_EQ(QByteArray::fromHex("0110aabb"), changed.at(0).tlvs.value(0x00D5));
    EXPECT_EQ(QByteArray("x"), changed.at(0).tlvs.value(0x015C));
}

TEST_F(ListSessionTest, EditsThatCannotRunFailBeforeSending)
{
    struct Blocked
    {
        std::function<void()> edit;
        char const* heard;
    };
    ASSERT_TRUE(signOn());
    ASSERT_TRUE(loadList());
    m_account.take();
    int const before = m_bos.receivedSnacs(0x0013).size();
    // In turn: a group name already in use, a group id the list does not have, a contact that is
    // not in the group it is removed from, and one that is not in the group it is moved from.
    Blocked const cases[] = {
        { [&] { m_account.connection->addGroup(QStringLiteral("Friends"), 21); }, "onError(21, 16)" },
        { [&] { m_account.connection->renameGroup(9, QStringLiteral("X"), QStringLiteral("Y"), 22); },
            "onError(22, 16)" },
        { [&] { m_account.connection->removeContact(QStringLiteral("100002"), 3, 23); }, "onError(23, 16)" },
        { [&] { m_account.connection->moveContact(QStringLiteral("100002"), 1, 3, 24); }, "onError(24, 16)" },
    };
    for (Blocked const& blocked : cases) {
        blocked.edit();
        EXPECT_TRUE(waitFor([&] { return heard(QString::fromLatin1(blocked.heard)); })) << blocked.heard;
    }
    // An equal count shows that the errors came from the client's own checks, with no list SNAC
    // sent.
    EXPECT_EQ(before, m_bos.receivedSnacs(0x0013).size());
}

// A group another client of the account added under a name in an encoding
// of its own (Windows-1251) goes back to the server in those bytes when
// this client edits the item, and as UTF-8 once renamed here.
TEST_F(ListSessionTest, AGroupNamedInAnotherClientsEncodingKeepsItsBytesUntilRenamedHere)
{
    struct Edit
    {
        char const* what;
        quint16 groupId;
        quint16 subtype;
        std::function<void(quint64)> make;
        QByteArray sentName;
    };
    // These bytes are not valid UTF-8: C4 would need a continuation byte after it, and F0 is none.
    // Decoding them to a QString loses them, so the client must keep the raw bytes beside the
    // readable name.
    QByteArray const elsewhere = QByteArray::fromHex("C4F0F3E7FCFF");
    Edit const edits[] = {
        { "removed", 2, 0x000A, [&](quint64 a_cookie) { m_account.connection->removeGroup(2, a_cookie); }, elsewhere },
        { "renamed", 3, 0x0009,
            [&](quint64 a_cookie) {
                m_account.connection->renameGroup(3, QStringLiteral("Работа"), QString(), a_cookie);
            },
            QStringLiteral("Работа").toUtf8() },
    };
    m_account.settingValues.insert(QStringLiteral("server"), QStringLiteral("127.0.0.1"));
    m_account.settingValues.insert(QStringLiteral("port"), m_login.port());
    m_account.connection->setStatus(ContactStatus::Online, 1);
    ASSERT_TRUE(waitFor([&] { return m_account.connection->state() == csConnected; }));
    quint64 cookie = 30;
    for (Edit const& edit : edits) {
        SCOPED_TRACE(edit.what);
        ListItem added { QString::fromUtf8(elsewhere), edit.groupId, 0, 1, {} };
        added.nameBytes = elsewhere;
        // The push plays the other client's addition. The request ids are 0x80000102 and
        // 0x80000103, one for each group.
        m_bos.push(QStringLiteral("100001"), 0x0008, added, 0x80000100 + edit.groupId);
        // The edit has to wait until the group is in the store, because an edit of an unknown
        // group fails without being sent.
        ASSERT_TRUE(waitFor([&] { return m_connection->contactList()->findGroupById(edit.groupId); }));

        edit.make(++cookie);
        ASSERT_TRUE(waitFor([&] { return heard(QStringLiteral("onSuccess(%1)").arg(cookie)); }));
        ListItem item;
        // The last SNAC of the wanted subtype wins, so an earlier edit of the same kind does not
        // hide the one just made.
        for (sandbox::oscar::Snac const& sent : m_bos.receivedSnacs(0x0013)) {
            if (sent.subtype == edit.subtype)
                item = sandbox::oscar::BosServer::readItems(sent.body).value(0);
        }
        EXPECT_EQ(edit.groupId, item.groupId);
        // The raw bytes are compared when the item has them, otherwise its name as UTF-8.
        EXPECT_EQ(edit.sentName, item.nameBytes.isEmpty() ? item.name.toUtf8() : item.nameBytes);
    }
}

// The names as a signed-on session hears them, from the list and from a
// change another client of the account made.
struct ListName
{
    // Names the test instance. GoogleTest takes letters, digits and underscores there, which rules
    // out names such as "$$" or two blanks.
    char const* label;
    char const* utf8;
};

// GoogleTest finds this by argument-dependent lookup. Without it a failing parameter would be
// printed as the bytes of its two pointers.
void PrintTo(ListName const& a_name, std::ostream* a_out)
{
    *a_out << a_name.utf8;
}

class ListNameTest : public ListSessionTest, public testing::WithParamInterface<ListName>
{
protected:
    // The caption of the first call a_name heard about a_key.
    QString captionHeard(QString const& a_name, QVariant const& a_key) const
    {
        // onContactAdded has the group id between the uin and the properties, so they are its
        // third argument; for the group calls they are the second.
        int const properties = a_name == QLatin1String("onContactAdded") ? 2 : 1;
        for (AccountCall const& call : m_account.calls) {
            if (call.name == a_name && call.arguments.value(0) == a_key)
                return call.arguments.value(properties).toHash().value(QStringLiteral("caption")).toString();
        }
        // Differs from every tested name and from an empty caption, so a call that never came can
        // be told from one with a wrong caption.
        return QStringLiteral("(not heard)");
    }
};

// Short names of small bytes look like UTF-16 to a guess at their charset.
TEST_P(ListNameTest, AGroupAndACaptionComeBackAsTheyWereWritten)
{
    QString const name = QString::fromUtf8(GetParam().utf8);
    m_world.user(QStringLiteral("100001"))->list = {
        ListItem { QString(), 0, 0, 1, {} },
        ListItem { name, 1, 0, 1, {} },
        ListItem { QStringLiteral("100002"), 1, 5, 0, { { 0x0131, name.toUtf8() } } },
    };
    m_account.settingValues.insert(QStringLiteral("server"), QStringLiteral("127.0.0.1"));
    m_account.settingValues.insert(QStringLiteral("port"), m_login.port());
    m_account.connection->setStatus(ContactStatus::Online, 1);
    ASSERT_TRUE(waitFor([&] { return heard(QStringLiteral("onContactListLoaded")); }));
    EXPECT_EQ(name, captionHeard(QStringLiteral("onGroupAdded"), 1));
    EXPECT_EQ(name, captionHeard(QStringLiteral("onContactAdded"), QStringLiteral("100002")));

    // The name stays the same and TLV 0x00C8 is new, so this is an update that must bring the
    // unchanged name through the path for changes as well as the one for loading.
    ListItem const changedElsewhere { name, 1, 0, 1, { { 0x00C8, QByteArray::fromHex("0005") } } };
    m_bos.push(QStringLiteral("100001"), 0x0009, changedElsewhere, 0x80000101);
    ASSERT_TRUE(waitFor([&] { return heard(QStringLiteral("onGroupUpdated")); }));
    EXPECT_EQ(name, captionHeard(QStringLiteral("onGroupUpdated"), 1));
}

// "#1" is the bytes 23 31, which read as one UTF-16 unit would be the single character U+2331. The
// one Cyrillic letter is D0 AF in UTF-8, which would likewise pass for U+D0AF.
INSTANTIATE_TEST_SUITE_P(Names, ListNameTest,
    testing::Values(ListName { "Hash1", "#1" }, ListName { "Dollars", "$$" }, ListName { "AmpersandB", "&B" },
        ListName { "ParenA", "(a" }, ListName { "TwoBlanks", "  " }, ListName { "Cyrillic", "Друзья" },
        ListName { "OneCyrillicLetter", "Я" }),
    [](testing::TestParamInfo<ListName> const& a_info) { return std::string(a_info.param.label); });

} // namespace
