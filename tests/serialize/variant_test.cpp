/*
 * Checks the conversion between a QVariant and a tree node that holds a tag and a text. Tables
 * pass values to fromVariant and compare the node's tag and text, or build nodes by hand and
 * compare the type and value that toVariant returns; round trips then chain the two. Other tests
 * cover what the text form narrows, rounds or refuses. The last ones cover toVariantList, which
 * reads the children of a parent and leaves out those without a usable value.
 */
#include <weftline/serialize/variant.h>

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QStringList>
#include <QTime>
#include <QVariantList>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <limits>

using NSerialize::CNode;
using NSerialize::CNodePtr;
using NSerialize::fromVariant;
using NSerialize::toVariant;
using NSerialize::toVariantList;

namespace {

// One row of the fromVariant table: the input and the tag and text its node must carry. The name
// only labels a failure.
struct ToNodeCase
{
    char const* name;
    QVariant value;
    QString tag;
    QString text;
};

CNodePtr node(QString const& a_tag, QString const& a_text)
{
    return std::make_shared<CNode>(a_tag, a_text);
}

} // namespace

TEST(SerializeVariant, FromVariantTable)
{
    QDateTime const dateTime(QDate(2011, 3, 4), QTime(5, 6, 7));
    // Doubles are written with six significant digits, so 1234567.0 becomes 1.23457e+06 and 0.1 +
    // 0.2 becomes 0.3. The byte array row passes its length, 2, because its first byte is a NUL
    // that would otherwise end the literal.
    ToNodeCase const cases[] = {
        { "true", true, "B", "y" },
        { "false", false, "B", "" },
        { "int", 42, "I", "42" },
        { "negative int", -7, "I", "-7" },
        { "pi", 3.14159265, "D", "3.14159" },
        { "seven digits", 1234567.0, "D", "1.23457e+06" },
        { "0.1 + 0.2", 0.1 + 0.2, "D", "0.3" },
        { "float as double", QVariant(1.5f), "D", "1.5" },
        { "string", QString("abc"), "S", "abc" },
        { "cyrillic", QString::fromUtf8("Привет"), "S", QString::fromUtf8("Привет") },
        { "bytes", QByteArray("\x00\xff", 2), "b_array", "00ff" },
        { "date-time local", dateTime, "date", "2011-03-04T05:06:07" },
        // Written whole: narrowing through toInt would corrupt them.
        { "2^40", QVariant(qlonglong(1) << 40), "I", "1099511627776" },
        { "int64 min", QVariant(std::numeric_limits<qlonglong>::min()), "I", "-9223372036854775808" },
        { "uint above int", QVariant(4000000000u), "I", "4000000000" },
        { "uint64 max", QVariant(std::numeric_limits<qulonglong>::max()), "I", "18446744073709551615" },
    };
    for (ToNodeCase const& c : cases) {
        SCOPED_TRACE(c.name);
        CNodePtr result = fromVariant(c.value);
        // Has to be an ASSERT: the lines below dereference the result.
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result->tag(), c.tag);
        EXPECT_EQ(result->text(), c.text);
        EXPECT_EQ(result->size(), 0);
    }
}

TEST(SerializeVariant, FalseIsEmptyButNotNullText)
{
    CNodePtr result = fromVariant(false);
    // QString compares a null and an empty string as equal, so the table above cannot tell them
    // apart; only isNull() can.
    EXPECT_FALSE(result->text().isNull());
    EXPECT_TRUE(result->text().isEmpty());
}

TEST(SerializeVariant, DateTimeIsWrittenInLocalTimeWithoutZone)
{
    QDateTime const utc(QDate(2011, 3, 4), QTime(5, 6, 7), Qt::UTC);
    CNodePtr result = fromVariant(utc);
    EXPECT_EQ(result->text(), utc.toLocalTime().toString("yyyy-MM-dd'T'HH:mm:ss"));
    // QDateTime compares moments in time, so the local time read back equals the UTC original
    // although the text names no zone.
    EXPECT_EQ(toVariant(result).toDateTime(), utc);
}

TEST(SerializeVariant, TypesWithoutValueNodeGiveNull)
{
    QVariant const values[] = {
        QVariant(),
        QVariant(QDate(2011, 3, 4)),
        QVariant(QTime(5, 6, 7)),
        QVariant(QStringList { "a" }),
        QVariant(QVariantList { 1 }),
        QVariant(QVariantMap { { "k", 1 } }),
        QVariant(QChar('A')),
    };
    for (QVariant const& value : values) {
        // An invalid QVariant has a null type name, which the trace must not stream.
        SCOPED_TRACE(value.typeName() ? value.typeName() : "invalid");
        EXPECT_EQ(fromVariant(value), nullptr);
    }
}

TEST(SerializeVariant, ToVariantTable)
{
    struct Case
    {
        QString tag;
        QString text;
        QVariant expected;
    };
    // Only a lower-case "y" is true. Numbers that do not parse give zero of the tag's type, not an
    // invalid value, while hex digits are read in either case. Integers past the int range come
    // back wider: 2^40 as qlonglong, 2^64 - 1 as qulonglong.
    Case const cases[] = {
        { "B", "y", true },
        { "B", "", false },
        { "B", "Y", false },
        { "B", "1", false },
        { "I", "42", 42 },
        { "I", "x", 0 },
        { "D", "3.14159", 3.14159 },
        { "D", "nonsense", 0.0 },
        { "S", "abc", QString("abc") },
        { "b_array", "00ff", QByteArray("\x00\xff", 2) },
        { "b_array", "00FF", QByteArray("\x00\xff", 2) },
        { "date", "2011-03-04T05:06:07", QDateTime(QDate(2011, 3, 4), QTime(5, 6, 7)) },
        { "I", "1099511627776", QVariant(qlonglong(1) << 40) },
        { "I", "18446744073709551615", QVariant(std::numeric_limits<qulonglong>::max()) },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE((c.tag + " " + c.text).toStdString());
        QVariant const result = toVariant(node(c.tag, c.text));
        // QVariant converts between number types when it compares, so an int 42 equals a qlonglong
        // 42; the type needs its own check.
        EXPECT_EQ(result.userType(), c.expected.userType());
        EXPECT_EQ(result, c.expected);
    }
}

TEST(SerializeVariant, ToVariantOfNullOrUnknownTagIsInvalid)
{
    EXPECT_FALSE(toVariant(CNodePtr()).isValid());
    EXPECT_FALSE(toVariant(node("other", "1")).isValid());
    // Checked through toDateTime(), so the test holds both for an invalid variant and for a
    // variant with an invalid date inside.
    EXPECT_FALSE(toVariant(node("date", "not a date")).toDateTime().isValid());
}

TEST(SerializeVariant, IntegersInThe32BitRangeReadBackAsInt)
{
    // The node keeps only the tag "I" and the digits, so the original integer type is lost and the
    // size of the number picks the type on reading.
    EXPECT_EQ(toVariant(fromVariant(QVariant(5u))).userType(), QMetaType::Int);
    EXPECT_EQ(toVariant(fromVariant(QVariant(qlonglong(-5)))).userType(), QMetaType::Int);
}

TEST(SerializeVariant, RoundTripsKeepTheValue)
{
    // The double is 0.3 because it survives the six digits of the text form; a longer fraction
    // would come back changed.
    QVariant const values[] = {
        true,
        false,
        123,
        QVariant(qlonglong(1) << 40),
        QVariant(std::numeric_limits<qlonglong>::min()),
        QVariant(std::numeric_limits<qulonglong>::max()),
        QString::fromUtf8("Привет"),
        QByteArray("\x00\xff\x10", 3),
        QDateTime(QDate(2011, 3, 4), QTime(5, 6, 7)),
        0.3,
    };
    for (QVariant const& value : values) {
        SCOPED_TRACE(value.toString().toStdString());
        EXPECT_EQ(toVariant(fromVariant(value)), value);
    }
}

TEST(SerializeVariant, DoubleBeyondSixDigitsComesBackRounded)
{
    EXPECT_DOUBLE_EQ(toVariant(fromVariant(3.14159265)).toDouble(), 3.14159);
}

TEST(SerializeVariant, ToVariantListSkipsNullValues)
{
    // The middle child has a tag that toVariant does not know. It must vanish without ending the
    // list or leaving a gap: three children give two values, in order.
    CNodePtr parent = node("P", QString());
    parent->append("S", "a");
    parent->append("other", "x");
    parent->append("I", "3");
    EXPECT_EQ(toVariantList(parent), QList<QVariant>({ QString("a"), 3 }));
}

TEST(SerializeVariant, ToVariantListSkipsNullStringsAndBadDates)
{
    // The first child has a null text and the second a date that does not parse, so both are
    // dropped. The third has an empty but non-null text, which is a real value and stays.
    CNodePtr parent = node("P", QString());
    parent->append(std::make_shared<CNode>("S"));
    parent->append("date", "never");
    parent->append("S", "");
    QList<QVariant> const values = toVariantList(parent);
    ASSERT_EQ(values.size(), 1);
    EXPECT_EQ(values.at(0), QString(""));
}

TEST(SerializeVariant, ToVariantListOfNullIsEmpty)
{
    EXPECT_TRUE(toVariantList(CNodePtr()).isEmpty());
}
