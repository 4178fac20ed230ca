/*
 * Pins down the text, ordering, equality and hashing of small value records that serve as log
 * output and container keys. Several tests are tables: each row pairs an input with its expected
 * result, and a loop checks the rows. Log forms go through one helper that streams a record into a
 * wide string. The container checks show what the compare and hash rules mean in use: which keys
 * stay apart and which find each other.
 */
#include <zyl/protocol/protocolrecords.h>

#include <gtest/gtest.h>

#include <QHash>
#include <QMap>
#include <QSet>

#include <sstream>

namespace {

// Accepts any type with a wide-stream operator<<, so records of different types can be compared as
// plain std::wstring.
template <class T> std::wstring logged(T const& a_value)
{
    std::wostringstream stream;
    stream << a_value;
    return stream.str();
}

TEST(RecordsTest, StatusesPrintTheirNamesAndDefaultOutsideTheTable)
{
    struct Case
    {
        int value;
        std::wstring log;
        QString display;
    };
    // The last two rows probe both ends: 9 lies above the named values and -1 below them. A lookup
    // that tested only for too large a value would read before its table on -1.
    Case const cases[] = {
        { 0, L"unknown", "Не известно" },
        { 1, L"offline", "Не в сети" },
        { 4, L"dnd", "Не беспокоить" },
        { 8, L"free4chat", "Свободен для общения" },
        { 9, L"default", "default" },
        { -1, L"default", "default" },
    };
    for (Case const& each : cases) {
        SCOPED_TRACE(each.value);
        EXPECT_EQ(each.log, logged(ContactStatus(each.value)));
        EXPECT_EQ(each.display, ContactStatus(each.value).toString());
    }
    EXPECT_FALSE(ContactStatus(ContactStatus::Offline).isConnected());
    EXPECT_TRUE(ContactStatus(ContactStatus::Invisible).isConnected());
}

TEST(RecordsTest, TextRecordsKeepTheirTextExactly)
{
    QMap<NKernel::CContactId, int> ordered;
    ordered.insert(NKernel::CContactId("abc"), 1);
    ordered.insert(NKernel::CContactId("ABC"), 2);
    ordered.insert(NKernel::CContactId(" abc"), 3);
    QSet<NKernel::CContactId> const hashed { NKernel::CContactId("abc"), NKernel::CContactId("ABC"),
        NKernel::CContactId(" abc") };
    EXPECT_EQ(3, ordered.size());
    EXPECT_EQ(3, hashed.size());
    // A space sorts before letters, so the untrimmed key comes first. Trimming would merge " abc"
    // with "abc", and ignoring case would merge "ABC" with it, leaving fewer than three keys.
    EXPECT_EQ(NKernel::CContactId(" abc"), ordered.firstKey());
    EXPECT_EQ(qHash(QString("abc")), qHash(NKernel::CContactId("abc")));
}

TEST(RecordsTest, AccountBuddiesSortByUinThenNetworkAndHashByUin)
{
    AccountBuddy const fake { AccountUin("7"), "fake" };
    AccountBuddy const other { AccountUin("7"), "other" };
    // Network "zzz" sorts after "fake", so this record can come first only because uin "6" is
    // compared before the network.
    AccountBuddy const earlier { AccountUin("6"), "zzz" };
    EXPECT_NE(fake, other);
    EXPECT_TRUE(fake < other);
    EXPECT_FALSE(other < fake);
    EXPECT_TRUE(earlier < fake);
    // The network stays out of the hash, so these unequal records collide and a hashed container
    // has to separate them by equality.
    EXPECT_EQ(qHash(fake), qHash(other));

    Buddy const buddy { "7", "fake" };
    // The extra parentheses keep the comma inside the braces from splitting the macro's argument.
    EXPECT_NE(buddy, (Buddy { "7", "other" }));
    EXPECT_EQ(qHash(QString("7")), qHash(buddy));
}

TEST(RecordsTest, RecordsPrintTheirLogFormsWithTheTextsAsTheyStand)
{
    struct Case
    {
        std::wstring logged;
        std::wstring form;
    };
    // Spacing is part of each form: a lone uin closes as "42}", inside a buddy as "42 }", and an
    // empty uin leaves two spaces. Quotes within a text are printed without escaping.
    Case const cases[] = {
        { logged(Uin("42")), L"uin{ 42}" },
        { logged(AccountUin("7")), L"uin[a]{ 7}" },
        { logged(Protocol("icq://")), L"prot{ icq://}" },
        { logged(Network("icq")), L"net{ icq}" },
        { logged(Network("сеть")), L"net{ сеть}" },
        { logged(Buddy { "42", "fake" }), L"buddy{ uin{ 42 }, net{ fake}}" },
        { logged(Buddy {}), L"buddy{ uin{  }, net{ }}" },
        { logged(Buddy { "a \"b\"", "icq" }), L"buddy{ uin{ a \"b\" }, net{ icq}}" },
        { logged(AccountBuddy { AccountUin("7"), "icq" }), L"buddy[a]{ uin[a]{ 7}, net{ icq} }" },
    };
    for (Case const& c : cases)
        EXPECT_EQ(c.form, c.logged);
}

TEST(RecordsTest, GroupIdsHashByTypeAndCompareAsTheyHash)
{
    using NKernel::CGroupId;
    EXPECT_EQ(0u, qHash(CGroupId()));
    EXPECT_EQ(1u, qHash(CGroupId(true)));
    EXPECT_EQ(0u, qHash(CGroupId(false)));
    EXPECT_EQ(5u, qHash(CGroupId(5)));
    EXPECT_EQ(5u, qHash(CGroupId(5u)));
    // A quint16 is hashed through its text, so 5 gives the hash of "5" and not the number 5.
    EXPECT_EQ(qHash(QString("5")), qHash(CGroupId(QVariant::fromValue<quint16>(5)))) << "not of types 1 to 7";
    EXPECT_EQ(qHash(QString("5")), qHash(CGroupId(QString("5"))));

    struct Case
    {
        char const* name;
        QVariant left;
        QVariant right;
        bool equal;
    };
    // Equality follows the hash rule: int 7 equals long long 7, but int 5 differs from quint16 5,
    // whose hash comes from text.
    Case const cases[] = {
        { "number and its text", 5, QString("5"), false },
        { "int and unsigned int", 5, 5u, true },
        { "int and unsigned short", 5, QVariant::fromValue<quint16>(5), false },
        { "two unsigned shorts", QVariant::fromValue<quint16>(5), QVariant::fromValue<quint16>(5), true },
        { "int and long long", 7, qlonglong(7), true },
        { "different numbers", 5, 6, false },
        { "true and one", true, 1, true },
        { "texts", QString("g1"), QString("g1"), true },
        { "text and bytes", QString("g1"), QByteArray("g1"), false },
        { "two nulls", QVariant(), QVariant(), true },
        { "null and zero", QVariant(), 0, false },
        { "null and an empty text", QVariant(), QString(), false },
    };
    for (Case const& each : cases) {
        SCOPED_TRACE(each.name);
        EXPECT_EQ(each.equal, CGroupId(each.left) == CGroupId(each.right));
        EXPECT_EQ(each.equal, CGroupId(each.right) == CGroupId(each.left));
        // QHash needs equal keys to have equal hashes, or a lookup would search the wrong bucket.
        // Unequal keys may still collide, so those rows are not checked here.
        if (each.equal) {
            EXPECT_EQ(qHash(CGroupId(each.left)), qHash(CGroupId(each.right)));
        }
    }
}

TEST(RecordsTest, TheNullGroupIdIsInvalidYetAKey)
{
    using NKernel::CGroupId;
    EXPECT_FALSE(CGroupId().isValid());
    EXPECT_TRUE(CGroupId(0).isValid());

    QHash<CGroupId, QString> groups;
    groups.insert(CGroupId(), "no group");
    groups.insert(CGroupId(5), "number");
    groups.insert(CGroupId(QString("5")), "text");
    EXPECT_EQ(3, groups.size());
    EXPECT_EQ("no group", groups.value(CGroupId()));
    // Stored under an int and found with a long long, because the two compare equal and hash
    // alike. The text "5" keeps its own entry.
    EXPECT_EQ("number", groups.value(CGroupId(qlonglong(5))));
    EXPECT_EQ("text", groups.value(CGroupId(QString("5"))));
}

} // namespace
