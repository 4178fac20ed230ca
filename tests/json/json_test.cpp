/*
 * Sends QVariant values through the JSON writer and texts through the reader, then compares the
 * result with literal text, with the dump of the writer's own tree or with the value that went in.
 * Writers and readers are temporaries, so no state passes from one case to the next. A refusal
 * arrives as a std::logic_error thrown by pointer; the helpers turn it into its message, where an
 * empty string means that the call succeeded. The nesting tests work on both sides of
 * json::kMaxDepth: that depth must pass and one level more must fail.
 */
#include <weftline/json/depth.h>
#include <weftline/json/reader.h>
#include <weftline/json/textsource.h>
#include <weftline/json/writer.h>

#include <QByteArray>
#include <QDateTime>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <limits>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

QString write(QVariant const& a_value)
{
    return json::CWriter().write(a_value);
}

QVariant read(QString const& a_text)
{
    return json::CReader().read(a_text);
}

// The message of the logic error a call throws by pointer; empty when it
// throws none.
template <typename Call> std::string thrownMessage(Call a_call)
{
    // Whoever catches an exception thrown by pointer has to delete it. The unique_ptr does so on
    // return, after what() has been copied into the result.
    std::unique_ptr<std::logic_error> caught;
    try {
        // A std::logic_error thrown by value does not match the pointer handler below and leaves
        // this function as an exception.
        a_call();
    } catch (std::logic_error* error) {
        caught.reset(error);
    }
    return caught ? caught->what() : std::string();
}

std::string readError(QString const& a_text)
{
    return thrownMessage([&] { read(a_text); });
}

QString nestedArrays(int a_depth)
{
    // Depth 3 gives "[[[]]]". Depth 0 gives an empty text, which is not valid JSON.
    return QString(a_depth, '[') + QString(a_depth, ']');
}

// A text source giving these parts, each reader from the first.
QVariant source(QList<QByteArray> const& a_parts)
{
    // The parts are captured by value, so the source may outlive the caller's list.
    return QVariant::fromValue(json::CTextSource([a_parts] {
        // The counter is made anew for each reader, which is what lets a second reader start over.
        // Copies of one reader share it and continue from the same part; past the last part each
        // call gives an empty QByteArray.
        auto const next = std::make_shared<int>(0);
        return json::CTextSource::Reader(
            [a_parts, next] { return *next < a_parts.size() ? a_parts[(*next)++] : QByteArray(); });
    }));
}

QVariant nestedLists(int a_depth)
{
    // The innermost list already counts as depth 1, so the loop adds a_depth - 1 levels: depth 3
    // becomes [[[]]].
    QVariant value = QVariantList();
    for (int i = 1; i < a_depth; ++i)
        value = QVariantList { value };
    return value;
}

} // namespace

TEST(JsonWriter, Table)
{
    struct Case
    {
        char const* name;
        QVariant value;
        QString text;
    };
    // QVariantMap sorts by key, so the order of insertion is lost and "a" is written before "b".
    QVariantMap ordered;
    ordered.insert("b", 1);
    ordered.insert("a", 2);
    // Null and empty differ: a null QString, QByteArray or text source becomes null, an empty one
    // becomes "". QStringList and QDateTime also end as null instead of raising an error. The
    // parts of a text source join into one quoted string, with the same escapes as a byte array of
    // the same bytes.
    Case const cases[] = {
        { "invalid", QVariant(), "null" },
        { "null string", QVariant(QString()), "null" },
        { "empty string", QVariant(QString("")), "\"\"" },
        { "true", true, "true" },
        { "false", false, "false" },
        { "int", -5, "-5" },
        { "QChar", QVariant(QChar('A')), "65" },
        { "double", 0.5, "0.5" },
        { "float as double", QVariant(0.25f), "0.25" },
        { "keys b, a", ordered, "{\"a\":2,\"b\":1}" },
        { "list", QVariantList { 1, "x", QVariant() }, "[1,\"x\",null]" },
        { "string list", QStringList { "x", "y" }, "null" },
        { "byte array", QByteArray("ab"), "\"ab\"" },
        { "null byte array", QVariant(QByteArray()), "null" },
        { "byte array with escapes", QByteArray("\"\\\n\x01\xc3\xa9"), "\"\\\"\\\\\\n\\u0001\xc3\xa9\"" },
        { "text source", source({ "\"\\", "\n\x01", "\xc3\xa9" }), "\"\\\"\\\\\\n\\u0001\xc3\xa9\"" },
        { "empty text source", source({}), "\"\"" },
        { "null text source", QVariant::fromValue(json::CTextSource()), "null" },
        { "date-time", QDateTime::currentDateTime(), "null" },
        // Written whole: narrowing through toInt would corrupt them.
        { "2^40", QVariant(qlonglong(1) << 40), "1099511627776" },
        { "int64 min", QVariant(std::numeric_limits<qlonglong>::min()), "-9223372036854775808" },
        { "uint", QVariant(4000000000u), "4000000000" },
        { "uint64 max", QVariant(std::numeric_limits<qulonglong>::max()), "18446744073709551615" },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(write(c.value), c.text);
    }
}

TEST(JsonWriter, NestedValuesAndCyrillic)
{
    // The expected text has "count" before "inner" although it is inserted later, because the
    // outer map is sorted too.
    QVariantMap inner;
    inner.insert(QString::fromUtf8("ключ"), QVariantList { QString::fromUtf8("значение"), true });
    QVariantMap outer;
    outer.insert("inner", inner);
    outer.insert("count", 2);
    EXPECT_EQ(write(outer), QString::fromUtf8("{\"count\":2,\"inner\":{\"ключ\":[\"значение\",true]}}"));
}

TEST(JsonWriter, EscapesQuotesAndControlCharacters)
{
    EXPECT_EQ(write(QString("a\"b\\c\n")), "\"a\\\"b\\\\c\\n\"");
}

TEST(JsonWriter, WritesDoublesThatReadBackExactly)
{
    // The sum is 0.30000000000000004, not 0.3. A writer that rounded to fewer than 17 significant
    // digits would read back as another double.
    double const value = 0.1 + 0.2;
    EXPECT_EQ(read(write(value)).toDouble(), value);
}

// The text written in pieces is the dump of the whole value's tree: the
// service reads the calls' bytes as they have always been.
TEST(JsonWriter, WritesInPiecesWhatTheTreesDumpIs)
{
    // Surrogates are left out because they are no characters by themselves; the string called lone
    // covers them. U+0000 is included, so the text must not be cut at a zero.
    QString everyCodePoint;
    for (char32_t point = 0; point <= 0x10FFFF; ++point)
        if (point < 0xD800 || point > 0xDFFF)
            everyCodePoint += QString::fromUcs4(&point, 1);
    // A pair across the first piece's end, and lone halves.
    QString const pairAtTheEnd = QString(32 * 1024 - 1, QLatin1Char('a')) + QString::fromUtf8("😀") + "b";
    // No half here has its partner next to it: the high one is followed by "x", the two low ones
    // follow "x" and each other, and the last high one ends the string.
    QString const lone = QString(QChar(0xD83D)) + "x" + QChar(0xDE00) + QChar(0xDE00) + QChar(0xD83D);
    // pairAtTheEnd has 32767 letters before its pair, so a cut after 32768 units would part the
    // two halves. The map repeats that text as UTF-8 in the middle part of a text source.
    QVariant const values[] = {
        everyCodePoint,
        pairAtTheEnd,
        lone,
        QString(),
        QString(""),
        QVariantMap(),
        QVariantList(),
        QVariantMap { { "b\"\\/\n", QVariantList { 1, 2.5, true, QVariant(), QString() } }, { "a", QVariantMap() },
            { lone, QStringList { "x" } }, { "q", QByteArray("x") }, { "t", QDateTime::currentDateTimeUtc() },
            { "s", source({ "<a>\"", QString(pairAtTheEnd).toUtf8(), "\\\r" }) } },
        QVariantList { qlonglong(-9007199254740993LL), qulonglong(18446744073709551615ULL), 1e300, -0.0, 0.1,
            QVariant(QChar(0x416)), uint(7), QVariantList { QVariantList {} } },
        QVariant(),
        42,
    };
    for (QVariant const& value : values) {
        SCOPED_TRACE(value.typeName());
        // The arguments ask for compact output with non-ASCII text left as UTF-8. The replace
        // handler puts U+FFFD in place of invalid UTF-8, where the default handler would throw.
        std::string const dump
            = json::CWriter().buildJson(value).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
        EXPECT_EQ(json::CWriter().writeUtf8(value), dump);
        std::string streamed;
        // The sink form may deliver the text in several calls, so the pieces are appended by their
        // given size and compared as a whole.
        json::CWriter().writeUtf8(
            value, [&streamed](char const* a_bytes, std::size_t a_size) { streamed.append(a_bytes, a_size); });
        EXPECT_EQ(streamed, dump);
    }
}

TEST(JsonReader, Values)
{
    QVariant const value = read(
        QString::fromUtf8(R"({"s":"текст","t":true,"f":false,"n":null,"i":-3,"u":7,"d":1.5,"a":[1,"x"],"o":{"k":1}})"));
    QVariantMap const map = value.toMap();
    EXPECT_EQ(value.userType(), QMetaType::QVariantMap);
    EXPECT_EQ(map.value("s"), QString::fromUtf8("текст"));
    EXPECT_EQ(map.value("t"), true);
    EXPECT_EQ(map.value("f"), false);
    // value() gives an invalid QVariant for a missing key as well, so contains() is needed to tell
    // a kept null from a dropped entry.
    EXPECT_TRUE(map.contains("n"));
    EXPECT_FALSE(map.value("n").isValid());
    EXPECT_EQ(map.value("i").userType(), QMetaType::LongLong);
    EXPECT_EQ(map.value("i").toLongLong(), -3);
    // A positive number that fits a signed 64-bit integer still reads as LongLong, so callers see
    // one type for 7 and -3.
    EXPECT_EQ(map.value("u").userType(), QMetaType::LongLong);
    EXPECT_EQ(map.value("d").userType(), QMetaType::Double);
    EXPECT_EQ(map.value("d").toDouble(), 1.5);
    EXPECT_EQ(map.value("a"), QVariant(QVariantList { qlonglong(1), QString("x") }));
    EXPECT_EQ(map.value("o").toMap().value("k").toLongLong(), 1);
}

TEST(JsonReader, KeepsSixtyFourBitIntegersWhole)
{
    // This is 2^53 + 1, which a double cannot hold; a detour through double would give
    // 9007199254740992.
    EXPECT_EQ(read("9007199254740993").toLongLong(), 9007199254740993LL);
    EXPECT_EQ(read("-9223372036854775808").toLongLong(), std::numeric_limits<qlonglong>::min());
    // Above the signed maximum the type changes to ULongLong instead of wrapping to -1.
    QVariant const largest = read("18446744073709551615");
    EXPECT_EQ(largest.userType(), QMetaType::ULongLong);
    EXPECT_EQ(largest.toULongLong(), std::numeric_limits<qulonglong>::max());
}

TEST(JsonReader, RoundTripOfWriter)
{
    // The values already have the types the reader produces. A null QString could not be used
    // here: it is written as null and comes back as an invalid QVariant.
    QVariantMap map;
    map.insert("id", QVariant(qlonglong(1) << 40));
    map.insert("name", QString::fromUtf8("Имя"));
    map.insert("list", QVariantList { qlonglong(1), 2.5, QString("") });
    EXPECT_EQ(read(write(map)), QVariant(map));
}

TEST(JsonReader, TextThatDoesNotParseThrowsLogicErrorPointer)
{
    for (char const* text : { "{", "", "[1,", "{\"a\" 1}", "tru" }) {
        SCOPED_TRACE(text);
        EXPECT_NE(readError(text).find("parse error"), std::string::npos) << readError(text);
    }
}

// The parser alone would stop at the 0 byte and take what comes before it
// for the whole text.
TEST(JsonReader, ZeroByteAnywhereIsAParseError)
{
    // The explicit sizes keep the zero bytes; without them QByteArray would end each literal at
    // its first zero.
    for (QByteArray const& text : { QByteArray("[1]\0xyz", 7), QByteArray("{\"a\":1}\0{\"b\":2", 15),
             QByteArray("1\0", 2), QByteArray("[\"a\0b\"]", 7), QByteArray("\0", 1) }) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_NE(readError(QString::fromUtf8(text.constData(), text.size())).find("parse error"), std::string::npos);
    }
}

TEST(JsonReader, RefusesNestingDeeperThanTheLimit)
{
    // The limit itself is still accepted.
    EXPECT_EQ(readError(nestedArrays(json::kMaxDepth)), "");
    QString deepObject;
    // The loop opens kMaxDepth + 1 objects and the same number of braces closes them, so depth is
    // the sole reason for a refusal.
    for (int i = 0; i <= json::kMaxDepth; ++i)
        deepObject += "{\"a\":";
    deepObject += "1" + QString(json::kMaxDepth + 1, '}');
    // 30,000 levels overflow the stack of a release build when converted.
    for (QString const& text : { nestedArrays(json::kMaxDepth + 1), deepObject, nestedArrays(30000) }) {
        // Shortened because the longest text has 60,000 characters.
        SCOPED_TRACE(text.left(20).toStdString());
        EXPECT_NE(readError(text).find("parse error"), std::string::npos);
    }
}

TEST(JsonReader, BracketsInsideStringsDoNotNest)
{
    QString const brackets(json::kMaxDepth + 1, '[');
    // The second string begins with an escaped quote. A depth count that took it for the end of
    // the string would count the brackets after it as nesting.
    QString const text = "[\"" + brackets + "\",\"\\\"" + brackets + "\"]";
    EXPECT_EQ(read(text), QVariant(QVariantList { brackets, "\"" + brackets }));
}

TEST(JsonWriter, RefusesValuesNestedDeeperThanTheLimit)
{
    EXPECT_EQ(write(nestedLists(json::kMaxDepth)), nestedArrays(json::kMaxDepth));
    QVariantMap deepMap;
    // The map adds one level around lists that are just within the limit, which shows that maps
    // and lists share one count.
    deepMap.insert("a", nestedLists(json::kMaxDepth));
    for (QVariant const& value : { nestedLists(json::kMaxDepth + 1), QVariant(deepMap) }) {
        std::string const message = thrownMessage([&] { write(value); });
        EXPECT_NE(message.find("deeper than the limit"), std::string::npos) << message;
    }
}
