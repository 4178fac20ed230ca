/*
 * Checks the conversion between QVariant trees and typed values in both directions, with JSON text
 * as the form between them. The parser tests read plain values, objects, lists, required members
 * and dates, and look at which error class a bad value raises and what properties it carries. The
 * builder tests check the shape of what is written and read part of it back. A failure is caught
 * as a sequence::exception by raised and then narrowed by as, so a test can tell one error class
 * from another.
 */
#include "parsererrors.h"
#include "variantbuilder.h"
#include "variantparser.h"

#include <weftline/json/reader.h>
#include <weftline/json/writer.h>
#include <weftline/sequence/exception.h>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The error the call raises through throw_exception; empty when none.
sequence::exception raised(std::function<void()> const& a_call)
{
    try {
        // Another exception type is not caught here and ends the test as a failure.
        a_call();
    } catch (sequence::exception const& error) {
        return error;
    }
    return sequence::exception();
}

// The result points into the object a_error holds, so a test that goes on to read properties keeps
// the exception in a named variable. A bare null check can use a temporary. An error of another
// class gives null.
template <class Error> Error const* as(sequence::exception const& a_error)
{
    return dynamic_cast<Error const*>(a_error.get());
}

QVariantMap object(std::initializer_list<std::pair<QString, QVariant>> a_members)
{
    QVariantMap result;
    // A repeated name replaces the earlier value, and the map sorts by name, so the order of the
    // list is not kept.
    for (auto const& member : a_members)
        result.insert(member.first, member.second);
    return result;
}

QVariant viaJson(QVariant const& a_value)
{
    // Going through real text gives the value the types the JSON reader produces, which may differ
    // from those the test wrote.
    return json::CReader().read(json::CWriter().write(a_value));
}

} // namespace

TEST(VariantParser, PlainValues)
{
    // A null variant gives the default, while numeric text and a whole double are converted.
    EXPECT_EQ(7, NParser::convert<int>(QVariant(), 7));
    EXPECT_EQ(5001, NParser::convert<int>(QVariant("5001"), 0));
    EXPECT_EQ(5001, NParser::convert<int>(QVariant(5001.0), 0));
    // The largest unsigned 64-bit number has no exact double, so it comes back equal only if
    // neither the writer nor the reader goes through one.
    EXPECT_EQ(
        Q_UINT64_C(18446744073709551615), NParser::convert<qulonglong>(viaJson(Q_UINT64_C(18446744073709551615)), 0));
    EXPECT_EQ("x", NParser::convert<QString>(QVariant(), QString("x")));
    EXPECT_EQ(QStringList({ "a", "b" }), NParser::convert<QStringList>(QVariantList { "a", "b" }, {}));
    EXPECT_EQ(QVariant(3), NParser::convert<QVariant>(QVariant(), QVariant(3)));
}

TEST(VariantParser, ValuesOfAnotherKindNameBothTypes)
{
    struct Case
    {
        char const* name;
        // The converted value is dropped; only the error counts.
        std::function<void()> read;
        char const* source;
        char const* type;
    };
    // Text that spells no number fails like a value of a wrong kind, though "5001" converts above.
    // 1 << 40 is 1099511627776, past the int maximum of 2147483647, and -1 has no unsigned
    // counterpart.
    Case const cases[] = {
        { "object as int", [] { NParser::convert<int>(QVariantMap(), 0); }, "QVariantMap", "int" },
        { "number as text", [] { NParser::convert<QString>(QVariant(qlonglong(5)), {}); }, "qlonglong", "QString" },
        { "number as date", [] { NParser::convert<QDateTime>(QVariant(5), {}); }, "int", "QDateTime" },
        { "word as int", [] { NParser::convert<int>(QVariant("abc"), 0); }, "QString", "int" },
        // Cutting a 64-bit number would give another, wrong value.
        { "too large for int", [] { NParser::convert<int>(QVariant(qlonglong(1) << 40), 0); }, "qlonglong", "int" },
        { "negative id", [] { NParser::convert<qulonglong>(QVariant(qlonglong(-1)), 0); }, "qlonglong", "qulonglong" },
        { "list as map", [] { NParser::convert<QVariantMap>(QVariantList { 1 }, {}); }, "QVariantList", "QVariantMap" },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        sequence::exception const error = raised(c.read);
        auto const* convert = as<NParser::ConvertParserError>(error);
        // The lines below dereference the pointer, so a wrong error class ends the whole test here
        // and the remaining cases do not run.
        ASSERT_NE(nullptr, convert);
        EXPECT_STREQ("error while parser variant data", convert->what());
        EXPECT_EQ(c.source, convert->property("source").toString());
        EXPECT_EQ(c.type, convert->property("type").toString());
    }
}

TEST(VariantParser, Buddies)
{
    // Both members differ from the values in the input, so one taken from the default can be
    // recognised.
    Buddy const fallback { "default-uin", "default-net" };
    // Both members are absent, and the error names network: the default object does not stand in
    // for it.
    sequence::exception const empty = raised([&] { NParser::convert<Buddy>(QVariantMap(), fallback); });
    ASSERT_NE(nullptr, as<NParser::NoMemberParserError>(empty));
    EXPECT_EQ("network", as<NParser::NoMemberParserError>(empty)->property("name").toString());

    // A member that is present but null is different: login comes from the default and network
    // from the input.
    QVariantMap const nullLogin = object({ { "login", QVariant() }, { "network", "icq" } });
    EXPECT_EQ((Buddy { "default-uin", "icq" }), NParser::convert<Buddy>(nullLogin, fallback));

    // A null variant gives the default for plain types, but for a structure it is an error.
    EXPECT_NE(
        nullptr, as<NParser::NotStructParserError>(raised([&] { NParser::convert<Buddy>(QVariant(), fallback); })));
    EXPECT_NE(nullptr, as<NParser::ConvertParserError>(raised([&] {
        NParser::convert<Buddy>(object({ { "login", 1 }, { "network", "icq" } }), fallback);
    })));

    AccountBuddy const account
        = NParser::convert<AccountBuddy>(object({ { "login", "123" }, { "network", "mrim" } }), AccountBuddy());
    EXPECT_EQ((AccountBuddy { AccountUin("123"), "mrim" }), account);
}

TEST(VariantParser, Lists)
{
    // An object is not taken as a list of one, while an empty list is valid and gives an empty
    // result.
    EXPECT_NE(nullptr,
        as<NParser::NotListParserError>(raised([] { NParser::list<Buddy>(QVariant(QVariantMap()), Buddy()); })));
    EXPECT_TRUE(NParser::list<Buddy>(QVariant(QVariantList()), Buddy()).isEmpty());

    QList<Buddy> const buddies { { "1", "icq" }, { "2", "mrim" } };
    EXPECT_EQ(buddies, NParser::list<Buddy>(viaJson(NParser::build(buddies)), Buddy()));
    // The default applies to each item: the null first item becomes 1 and "x" stays.
    EXPECT_EQ((QList<QVariant> { 1, "x" }), NParser::list<QVariant>(QVariantList { QVariant(), "x" }, QVariant(1)));

    // One bad item fails the whole array.
    EXPECT_NE(nullptr, as<NParser::ConvertParserError>(raised([] {
        NParser::list<qulonglong>(QVariant(QVariantList { 1, QVariantMap() }), 0);
    })));
}

TEST(VariantParser, RequiredMembers)
{
    // The 3 serves a member that is present but null. An absent member raises an error that
    // carries its name, even though a default is given.
    NParser::member<int, true> const version("version", 3);
    EXPECT_EQ(8, version.from(viaJson(object({ { "version", 8 } }))));
    EXPECT_EQ(3, version.from(viaJson(object({ { "version", QVariant() } }))));
    sequence::exception const missing = raised([&] { version.from(QVariantMap()); });
    ASSERT_NE(nullptr, as<NParser::NoMemberParserError>(missing));
    EXPECT_EQ("version", as<NParser::NoMemberParserError>(missing)->property("name").toString());
    EXPECT_NE(nullptr, as<NParser::NotStructParserError>(raised([&] { version.from(QVariantList()); })));
}

TEST(VariantParser, Dates)
{
    // The text form carries no zone, so it is read as local time, and the expected value is built
    // as local time too.
    QDateTime const march(QDate(2009, 3, 15), QTime(12, 34, 56), Qt::LocalTime);
    QDateTime const read = NParser::convert<QDateTime>(QVariant("20090315T12:34:56"), QDateTime());
    EXPECT_EQ(march, read);
    EXPECT_EQ(Qt::LocalTime, read.timeSpec());
    EXPECT_EQ(QVariant("20090315T12:34:56"), NParser::build(march));

    QVariantMap const written = NParser::element("date", march);
    EXPECT_EQ(march, NParser::convert<QDateTime>(viaJson(written).toMap().value("date"), QDateTime()));

    // An invalid date is written as empty text, not as null.
    QVariant const invalid = NParser::element("date", QDateTime()).value("date");
    EXPECT_EQ(QMetaType::QString, invalid.userType());
    EXPECT_EQ("\"\"", json::CWriter().write(invalid));
    // The default is a valid date, so an invalid result proves that the empty text was read as a
    // date of its own and the default was not used.
    EXPECT_FALSE(NParser::convert<QDateTime>(viaJson(invalid), QDateTime::currentDateTime()).isValid());
    // Text in another format gives an invalid date without an error, unlike the number in the
    // table of wrong kinds.
    EXPECT_FALSE(NParser::convert<QDateTime>(QVariant("2009"), QDateTime()).isValid());
}

TEST(VariantBuilder, ObjectsAndSums)
{
    QVariantMap const buddy = NParser::build(Buddy { "42", "icq" }).toMap();
    // keys() returns sorted names, so this checks which members exist, not the order they were
    // added in.
    EXPECT_EQ(QStringList({ "login", "network" }), buddy.keys());
    EXPECT_EQ((Buddy { "42", "icq" }), NParser::convert<Buddy>(buddy, Buddy()));

    QDateTime const march(QDate(2009, 3, 15), QTime(12, 34, 56));
    QVariantList const built = NParser::build(QVariant(QVariantList { march, 1 })).toList();
    EXPECT_EQ((QVariantList { "20090315T12:34:56", 1 }), built);
    // A date directly in a list becomes text, as checked above, but one inside a map keeps its
    // QDateTime type.
    QVariant const inObject = NParser::build(QVariant(object({ { "d", march } })));
    EXPECT_EQ(QMetaType::QDateTime, inObject.toMap().value("d").userType());

    // The ids value is 2^63 + 5, past the signed 64-bit maximum, so it must be written as
    // unsigned. The members come out in name order, not in the order of the sum.
    QVariantMap const params = NParser::element("name", QString("x")) + NParser::element("version", 2)
        + NParser::element("ids", Q_UINT64_C(9223372036854775813)) + NParser::element("only", true);
    EXPECT_EQ(R"({"ids":9223372036854775813,"name":"x","only":true,"version":2})", json::CWriter().write(params));
    // The structure stays nested under its one name; its own two members are not merged into the
    // outer map.
    EXPECT_EQ(1, NParser::element("contact", Buddy { "1", "icq" }).size());
    // On a repeated name the right-hand side of the sum wins.
    EXPECT_EQ(2, (NParser::element("a", 1) + NParser::element("a", 2)).value("a").toInt());
}
