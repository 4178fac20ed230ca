/*
 * Tests string interning, where equal texts come to share one QString buffer; sameInstance()
 * detects that by comparing data addresses, since comparing characters would also pass for
 * separate copies. CString entries are looked up by text, while CStaticString constants are
 * recorded by the address of their literal as well.
 */
#include <zyl/zylutils/optim.h>

#include <gtest/gtest.h>

namespace {
using KernelId = optim::CString<optim::KernelObjectIdHash, true, false>;

bool sameInstance(QString const& a_left, QString const& a_right)
{
    return a_left.constData() == a_right.constData();
}
} // namespace

TEST(InternedStrings, equalIdsShareOneInstanceWhileAnyHolderIsInTheTable)
{
    auto* first = new KernelId(QStringLiteral("icq:1234").toLower());
    // Lowercasing a differently cased literal builds an equal text in another buffer, so a common
    // address can only come from the table.
    KernelId second(QStringLiteral("ICQ:1234").toLower());
    EXPECT_TRUE(sameInstance(*first, second));
    EXPECT_TRUE(optim::stingHashByValue<optim::KernelObjectIdHash>().contains(QStringLiteral("icq:1234")));

    delete first;
    // The entry goes with the holder that made it, although second still uses the text. The third
    // id therefore finds nothing and enters a buffer of its own.
    EXPECT_FALSE(optim::stingHashByValue<optim::KernelObjectIdHash>().contains(QStringLiteral("icq:1234")));
    KernelId third(QStringLiteral("ICQ:1234").toLower());
    EXPECT_EQ(third.string(), second.string());
    EXPECT_FALSE(sameInstance(third, second));
}

TEST(InternedStrings, constantStringsAreFoundByTextAndByAddress)
{
    static char const kKey[] = "caption";
    optim::CStaticString<GlobalStrings> constant(kKey);
    optim::CStaticString<GlobalStrings> again(kKey);
    // Joined at run time, this text starts in a buffer unlike the constant's, yet ends up sharing
    // it.
    KernelId id(QString::fromLatin1("capt") + QString::fromLatin1("ion"));
    EXPECT_TRUE(sameInstance(constant, again));
    EXPECT_TRUE(sameInstance(constant, id));
    EXPECT_TRUE(optim::getStringByValue<GlobalStrings>(QStringLiteral("never entered")).isNull());
}

TEST(InternedStrings, emptyTextIsEnteredUnderTheEmptyKey)
{
    KernelId empty { QString() };
    EXPECT_TRUE(empty.string().isEmpty());
    EXPECT_TRUE(optim::stingHashByValue<optim::KernelObjectIdHash>().contains(QString()));
}

TEST(InternedStrings, equalLiteralsAtTwoAddressesAreBothRecordedAndTheLastWinsByValue)
{
    static char const kFirst[] = "vcard-tag";
    static char const kSecond[] = "vcard-tag";
    optim::CStaticString<GlobalStrings> first(kFirst);
    optim::CStaticString<GlobalStrings> second(kSecond);
    // Two static arrays have two addresses even with equal contents, so the table by pointer gets
    // two entries. The table by value has one place for the text, and the later constant takes it.
    QHash<char const*, QString> const byPointer = optim::stingHashByPointer();
    EXPECT_TRUE(byPointer.contains(kFirst));
    EXPECT_TRUE(byPointer.contains(kSecond));
    EXPECT_FALSE(sameInstance(first, second));
    EXPECT_TRUE(sameInstance(second, optim::stingHashByValue<GlobalStrings>().value(QStringLiteral("vcard-tag"))));
}

TEST(InternedStrings, anEmptyLiteralGivesAnEmptyConstantEachTime)
{
    static char const kEmpty[] = "";
    optim::CStaticString<GlobalStrings> first(kEmpty);
    optim::CStaticString<GlobalStrings> second(kEmpty);
    EXPECT_TRUE(first.string().isEmpty());
    EXPECT_TRUE(second.string().isEmpty());
    EXPECT_TRUE(optim::stingHashByPointer().contains(kEmpty));
}
