/*
 * Checks the store of OSCAR contact list items and the turning of an item into named properties.
 * Tests build items with entry(), add and remove them, then compare the recorded signals and the
 * results of look-ups. Group id, item id and type together identify an item; its name doesn't. The
 * property tests at the end need no store and pass an item straight to entryProperties.
 */
#include "support/qt_printers.h"

#include "entryproperties.h"
#include "oscarconstants.h"
#include "oscarcontactlist.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

using namespace NZylNetwork::NOscar;

// A group item carries its own id as a_groupId and 0 as a_itemId; a contact carries the id of its
// group and one of its own.
_LIST_ENTRY entry(QString const& a_name, unsigned short a_groupId, unsigned short a_itemId, unsigned short a_type,
    TlvList a_tlvs = {})
{
    _LIST_ENTRY item;
    item.name = a_name;
    item.groupId = a_groupId;
    item.itemId = a_itemId;
    item.itemType = a_type;
    item.tlvs = std::move(a_tlvs);
    return item;
}

// Records each signal of the store as "kind name", read while it is delivered.
class ContactListTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Makes one slot for each signal, with the kind as its label. The name is copied out at
        // once, because the entry may be gone after entryRemoved. The inner lambda captures a_kind
        // by value, as the outer call has long returned when a signal fires.
        auto record = [this](char const* a_kind) {
            return [this, a_kind](_LIST_ENTRY* a_entry) {
                m_events << QStringLiteral("%1 %2").arg(QLatin1String(a_kind), a_entry->name);
            };
        };
        QObject::connect(&m_list, &COscarContactList::newEntry, record("new"));
        QObject::connect(&m_list, &COscarContactList::entryModified, record("modified"));
        QObject::connect(&m_list, &COscarContactList::entryRemoved, record("removed"));
    }

    COscarContactList m_list;
    QStringList m_events;
};

TEST_F(ContactListTest, ItemOfAStoredIdentityReplacesIt)
{
    m_list.addEntry(entry(QStringLiteral("100002"), 1, 7, kContactItemType));
    // Group, item and type are those of the stored item, so it is replaced and announced as
    // modified, not as a second new one.
    m_list.addEntry(entry(QStringLiteral("100002"), 1, 7, kContactItemType, { { 0x0131, "Bob" } }));
    // The group's id equals the contact's item id. Both have to be found under 7, each by its own
    // look-up.
    m_list.addEntry(entry(QStringLiteral("Friends"), 7, 0, kGroupItemType));

    EXPECT_EQ(QStringList({ "new 100002", "modified 100002", "new Friends" }), m_events);
    EXPECT_EQ(QByteArray("Bob"), m_list.findContactById(7)->tlvs.value(0x0131));
    EXPECT_EQ(QStringLiteral("Friends"), m_list.findGroupById(7)->name);
}

TEST_F(ContactListTest, ContactInTwoGroupsIsFoundByGroup)
{
    m_list.addEntry(entry(QStringLiteral("100002"), 1, 7, kContactItemType));
    m_list.addEntry(entry(QStringLiteral("100002"), 2, 8, kOtherContactItemType));

    // Group 0 stands for any group and here gives the contact added first. Group 2 picks item 8,
    // which counts as a contact although its type differs, and group 3 holds no such contact.
    EXPECT_EQ(7, m_list.findContactByUin(QStringLiteral("100002"), 0)->itemId);
    EXPECT_EQ(8, m_list.findContactByUin(QStringLiteral("100002"), 2)->itemId);
    EXPECT_EQ(nullptr, m_list.findContactByUin(QStringLiteral("100002"), 3));
    EXPECT_EQ(8, m_list.findContactById(8)->itemId);
}

// A list of more items than 16 bits number repeats item ids across groups.
TEST_F(ContactListTest, AnItemIdInTwoGroupsIsTwoItems)
{
    m_list.addEntry(entry(QStringLiteral("100002"), 1, 7, kContactItemType));
    // Item id 7 is in use in group 1 but not in group 2, so this is a new item. The next call
    // repeats group 2 and item 7 and modifies this one alone.
    m_list.addEntry(entry(QStringLiteral("100003"), 2, 7, kContactItemType));
    m_list.addEntry(entry(QStringLiteral("100003"), 2, 7, kContactItemType, { { 0x0131, "Carol" } }));

    EXPECT_EQ(QStringList({ "new 100002", "new 100003", "modified 100003" }), m_events);
    ASSERT_NE(nullptr, m_list.findContactByUin(QStringLiteral("100002"), 1));
    ASSERT_NE(nullptr, m_list.findContactByUin(QStringLiteral("100003"), 2));
    EXPECT_EQ(QByteArray("Carol"), m_list.findContactByUin(QStringLiteral("100003"), 2)->tlvs.value(0x0131));
    // The name is left empty because removal goes by the ids and the type.
    m_list.removeEntry(entry(QString(), 1, 7, kContactItemType));
    EXPECT_EQ(nullptr, m_list.findContactByUin(QStringLiteral("100002"), 0));
    EXPECT_NE(nullptr, m_list.findContactByUin(QStringLiteral("100003"), 0));
}

TEST_F(ContactListTest, LookUps)
{
    m_list.addEntry(entry(QStringLiteral("Friends"), 3, 0, kGroupItemType));
    m_list.addEntry(entry(QString(), 0, 9, kPrivacyItemType, { { 0x00CA, "\x01" } }));
    // The privacy item must not be taken for the icon item, so the answer is null until an icon
    // item is stored.
    EXPECT_EQ(nullptr, m_list.iconInfoEntry());
    m_list.addEntry(entry(QStringLiteral("1"), 0, 12, kIconItemType));

    EXPECT_EQ(3, m_list.findGroupByName(QStringLiteral("Friends"))->groupId);
    // Group names are compared with regard to case.
    EXPECT_EQ(nullptr, m_list.findGroupByName(QStringLiteral("friends")));
    EXPECT_EQ(9, m_list.findEntryByType(kPrivacyItemType)->itemId);
    ASSERT_NE(nullptr, m_list.iconInfoEntry());
    EXPECT_EQ(12, m_list.iconInfoEntry()->itemId);
    // 3 is in the store only as a group id, and no contact item has been added.
    EXPECT_EQ(nullptr, m_list.findEntryById(3, kContactItemType));
}

TEST_F(ContactListTest, NewIdsAreAboveEveryStoredId)
{
    m_list.addEntry(entry(QStringLiteral("Friends"), 40, 0, kGroupItemType));
    m_list.addEntry(entry(QStringLiteral("100002"), 40, 57, kContactItemType));
    // The smaller id is added last, so an implementation that continued from the latest item would
    // hand out 6 and fail.
    m_list.addEntry(entry(QStringLiteral("100003"), 40, 5, kContactItemType));
    unsigned short const first = m_list.nextContactListItemId();
    EXPECT_GT(first, 57);
    // Nothing was stored between the two calls, so the list has to remember the ids it has handed
    // out.
    EXPECT_EQ(first + 1, m_list.nextContactListItemId());

    // Past the top of the range: neither 0 (the root group's) nor an id in use.
    COscarContactList top;
    top.addEntry(entry(QStringLiteral("Friends"), 1, 0, kGroupItemType));
    top.addEntry(entry(QStringLiteral("100002"), 1, 0xFFFF, kContactItemType));
    top.addEntry(entry(QStringLiteral("100003"), 1, 3, kContactItemType));
    // After 0xFFFF a 16-bit number wraps to 0, which is skipped. 1 is the group's id, so 2 is the
    // first free one; then 3 belongs to a contact, and the next call gives 4.
    EXPECT_EQ(2, top.nextContactListItemId());
    EXPECT_EQ(4, top.nextContactListItemId());
}

TEST_F(ContactListTest, RemovedItemIsAnnouncedThenGone)
{
    m_list.addEntry(entry(QStringLiteral("100002"), 1, 7, kContactItemType));
    // This call and the next two miss the stored item by one part each: the item id, the type, the
    // group id. They must change nothing and send no signal.
    m_list.removeEntry(entry(QStringLiteral("other"), 1, 8, kContactItemType));
    m_list.removeEntry(entry(QStringLiteral("100002"), 1, 7, kGroupItemType));
    m_list.removeEntry(entry(QString(), 5, 7, kContactItemType));
    m_list.removeEntry(entry(QString(), 1, 7, kContactItemType));

    // The call that removed the item gave an empty name, so the name in "removed 100002" comes
    // from the stored item.
    EXPECT_EQ(QStringList({ "new 100002", "removed 100002" }), m_events);
    EXPECT_EQ(nullptr, m_list.findContactById(7));
}

TEST(EntryPropertiesTest, ContactCarriesItsKnownTlvs)
{
    // 0x0066 has an empty value and still sets WaitAutorize, so its presence is what counts.
    // 0x0131 is read as UTF-8: the bytes D0 91 become U+0411. 0x00D5 and 0x015C stay raw bytes,
    // and 0x0999 has no property and is left out.
    QHash<QString, QVariant> const properties = entryProperties(entry(QStringLiteral("100002"), 1, 7, kContactItemType,
        { { 0x0066, QByteArray() }, { 0x00D5, "\x01\x10" }, { 0x0131, "\xD0\x91" }, { 0x013A, "123" },
            { 0x013C, "note" }, { 0x015C, "\xAA" }, { 0x0999, "x" } }));

    QHash<QString, QVariant> const expected = {
        { PROPERTIES::Uin, QStringLiteral("100002") },
        { PROPERTIES::WaitAutorize, true },
        { PROPERTIES::IconHash, QByteArray("\x01\x10") },
        { PROPERTIES::Caption, QStringLiteral(u"\u0411") },
        { PROPERTIES::PhoneNumber, QStringLiteral("123") },
        { PROPERTIES::Comment, QStringLiteral("note") },
        { PROPERTIES::UnknownProperty015C, QByteArray("\xAA") },
    };
    EXPECT_EQ(expected, properties);
}

TEST(EntryPropertiesTest, GroupCarriesItsCaptionAlone)
{
    // A group's caption comes from its name. 0x0131, which gives a contact its caption, is ignored
    // here.
    QHash<QString, QVariant> const properties
        = entryProperties(entry(QStringLiteral("Friends"), 3, 0, kGroupItemType, { { 0x0131, "x" } }));
    EXPECT_EQ((QHash<QString, QVariant> { { PROPERTIES::Caption, QStringLiteral("Friends") } }), properties);
}

} // namespace
