/*
 * Pins the XML form of setting values in both directions. CBuilder turns a QVariant into a DOM
 * element and CParser turns an element back into a QVariant plus a success flag; the helpers below
 * chain them through text, through the bare tree, or from handwritten XML. Several types do not
 * come back as they went in, and those losses are part of what is pinned. The last test goes one
 * level up and takes a whole settings table through serialize and unserialize.
 */
#include <zyl/settings/settingsdocument.h>
#include <zyl/settings/xmlbuilder.h>
#include <zyl/settings/xmlparser.h>

#include "support/qt_printers.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QDateTime>
#include <QKeySequence>
#include <QPointF>
#include <QRectF>
#include <QStringList>
#include <QTextStream>

#include <limits>

namespace {

// The element is created through a_document, so callers keep the document alive while they use the
// result.
QDomElement build(QDomDocument& a_document, QVariant const& a_value)
{
    return NXml::CBuilder(a_value, a_document).result();
}

QString text(QVariant const& a_value)
{
    QDomDocument document(QStringLiteral("test"));
    QString result;
    QTextStream stream(&result);
    // An indent of -1 makes Qt add no whitespace at all, which is why the expected strings can be
    // compared character by character.
    build(document, a_value).save(stream, -1);
    return result;
}

// Parses the built element directly, without writing it as text, so XML escaping and whitespace
// handling play no part here.
QVariant roundTrip(QVariant const& a_value, bool* a_ok = nullptr)
{
    QDomDocument document(QStringLiteral("test"));
    QDomElement const element = build(document, a_value);
    bool ok = false;
    QVariant const result = NXml::CParser(element).parse(ok);
    if (a_ok)
        *a_ok = ok;
    return result;
}

QVariant parseText(QString const& a_xml, bool& a_ok)
{
    QDomDocument document;
    // Malformed XML in a test case is reported here and not mistaken for a parser result.
    EXPECT_TRUE(document.setContent(a_xml));
    return NXml::CParser(document.documentElement()).parse(a_ok);
}

// One value and the exact text expected for it; the name only labels a failure.
struct WriteCase
{
    char const* name;
    QVariant value;
    char const* xml;
};

TEST(XmlValueTest, WritesEachKind)
{
    // Some rows lose information on purpose of the format: the colour drops its alpha of 128, 1/3
    // keeps 15 digits, and the point coordinate 1234567 keeps six, giving 1.23457e+06. The map is
    // given as b, a but comes out as a, b because QVariantMap sorts its keys. Date times and
    // string lists have no form and leave an empty value element, so the current time never
    // reaches the expected text.
    WriteCase const cases[] = {
        { "invalid", QVariant(), "<value><nil/></value>" },
        { "int", QVariant(42), "<value><int>42</int></value>" },
        { "negative", QVariant(qlonglong(-7)), "<value><int>-7</int></value>" },
        { "ullong max", QVariant(std::numeric_limits<qulonglong>::max()),
            "<value><int>18446744073709551615</int></value>" },
        { "true", QVariant(true), "<value><boolean>1</boolean></value>" },
        { "false", QVariant(false), "<value><boolean>0</boolean></value>" },
        { "half", QVariant(0.5), "<value><double>0.5</double></value>" },
        { "1e20", QVariant(1e20), "<value><double>1e+20</double></value>" },
        { "third", QVariant(1.0 / 3), "<value><double>0.333333333333333</double></value>" },
        { "empty string", QVariant(QString()), "<value><string></string></value>" },
        { "bytes", QVariant(QByteArray("ab")), "<value><rbytes>YWI=</rbytes></value>" },
        { "colour", QVariant::fromValue(QColor(255, 0, 0, 128)), "<value><color>#ff0000</color></value>" },
        { "point", QVariant(QPointF(1234567, 0.25)),
            "<value><point><horizontal>1.23457e+06</horizontal><vertical>0.25</vertical></point></value>" },
        { "size", QVariant(QSize(1280, 1024)), "<value><size><width>1280</width><height>1024</height></size></value>" },
        { "rect", QVariant(QRect(10, 20, 300, 200)),
            "<value><rect><point><horizontal>10</horizontal><vertical>20</vertical></point>"
            "<size><width>300</width><height>200</height></size></rect></value>" },
        { "map in key order", QVariant(QVariantMap { { "b", 1 }, { "a", "x" } }),
            "<value><struct><member><name>a</name><value><string>x</string></value></member>"
            "<member><name>b</name><value><int>1</int></value></member></struct></value>" },
        { "list", QVariant(QVariantList { 1, true }),
            "<value><array><data><value><int>1</int></value><value><boolean>1</boolean></value></data></array>"
            "</value>" },
        { "key sequence", QVariant::fromValue(QKeySequence(QStringLiteral("Ctrl+Return"))),
            "<value><key-sequence>Ctrl+Return</key-sequence></value>" },
        { "date time", QVariant(QDateTime::currentDateTime()), "<value/>" },
        { "string list", QVariant(QStringList { "a" }), "<value/>" },
    };
    for (WriteCase const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(text(c.value), QString::fromUtf8(c.xml));
    }
}

TEST(XmlValueTest, ReadsBackWithTheDocumentedTypes)
{
    bool ok = false;
    QVariant const integer = roundTrip(42, &ok);
    EXPECT_TRUE(ok);
    // An int goes in, but the parser answers with the 64-bit type, so code that reads settings
    // must not rely on getting Int back.
    EXPECT_EQ(integer.userType(), QMetaType::LongLong);
    EXPECT_EQ(integer.toLongLong(), 42);

    // 18446744073709551615 is written in full but does not fit a signed 64-bit integer, so it
    // reads back as 0.
    EXPECT_EQ(roundTrip(std::numeric_limits<qulonglong>::max()).toLongLong(), 0);

    QVariant const rect = roundTrip(QRect(10, 20, 300, 200));
    // Integer rectangles come back as QRectF, and sizes likewise as QSizeF, because the XML does
    // not record which one was stored.
    EXPECT_EQ(rect.userType(), QMetaType::QRectF);
    EXPECT_EQ(rect.toRectF(), QRectF(10, 20, 300, 200));

    // 1234567 was written as 1.23457e+06, which reads as 1234570.
    EXPECT_EQ(roundTrip(QPointF(1234567, 1)).toPointF(), QPointF(1234570, 1));
    EXPECT_EQ(roundTrip(QSize(3, 4)).userType(), QMetaType::QSizeF);

    QColor const colour = roundTrip(QVariant::fromValue(QColor(255, 0, 0, 128))).value<QColor>();
    // The text #ff0000 carries no alpha, so the half transparent red returns opaque.
    EXPECT_EQ(colour, QColor(255, 0, 0));

    EXPECT_EQ(roundTrip(QString()).userType(), QMetaType::QString);
    // The length is passed explicitly, and the bytes travel as base64, so values that are not
    // valid text survive.
    EXPECT_EQ(roundTrip(QByteArray("\x01\xff", 2)).toByteArray(), QByteArray("\x01\xff", 2));
    EXPECT_EQ(roundTrip(1.0 / 3).toDouble(), 0.333333333333333);
    EXPECT_EQ(roundTrip(QVariantMap { { "b", 1 }, { "a", "x" } }).toMap().keys(), (QStringList { "a", "b" }));
    EXPECT_EQ(roundTrip(QVariant::fromValue(QKeySequence(QStringLiteral("Ctrl+Shift+Backtab")))).value<QKeySequence>(),
        QKeySequence(QStringLiteral("Ctrl+Shift+Backtab")));
}

// An invalid QVariant alone does not tell a stored nil from a value that had no form; only the
// flag does. Nil gives true and the date time gives false.
TEST(XmlValueTest, ValuesWithoutFormReportFailure)
{
    bool ok = true;
    EXPECT_FALSE(roundTrip(QVariant(), &ok).isValid());
    EXPECT_TRUE(ok) << "nil is a known kind";

    EXPECT_FALSE(roundTrip(QDateTime::currentDateTime(), &ok).isValid());
    EXPECT_FALSE(ok);
}

struct ReadCase
{
    char const* xml;
    QVariant expected;
    bool ok;
};

// Unreadable content within a known kind is not a failure: "abc" as an int gives 0 and "true" as a
// boolean gives false, both with the flag true. Unknown kinds and bare text clear the flag. A
// point without its horizontal part takes 0 for it, whereas a rect without its point clears the
// flag yet still returns the rectangle.
TEST(XmlValueTest, ReadsHandWrittenValues)
{
    ReadCase const cases[] = {
        { "<value><boolean>true</boolean></value>", QVariant(false), true },
        { "<value><int>abc</int></value>", QVariant(qlonglong(0)), true },
        { "<value><double>x</double></value>", QVariant(0.0), true },
        { "<value>plain text</value>", QVariant(), false },
        { "<value><i4>3</i4></value>", QVariant(), false },
        { "<value><dateTime.iso8601>20200101T00:00:00</dateTime.iso8601></value>", QVariant(), false },
        { "<value><color>#f00</color></value>", QVariant::fromValue(QColor(255, 0, 0)), true },
        { "<value><point><vertical>2</vertical></point></value>", QVariant(QPointF(0, 2)), true },
        { "<value><rect><size><width>1</width><height>1</height></size></rect></value>", QVariant(QRectF(0, 0, 1, 1)),
            false },
        { "<string>x</string>", QVariant(), true },
    };
    for (ReadCase const& c : cases) {
        SCOPED_TRACE(c.xml);
        // Starts as the opposite of the expected flag, so a parser that never sets it fails in
        // every case.
        bool ok = !c.ok;
        QVariant const value = parseText(QString::fromUtf8(c.xml), ok);
        EXPECT_EQ(value, c.expected);
        // QVariant equality can hold between different types, such as an int and a qlonglong of
        // the same value, so the type is compared separately.
        EXPECT_EQ(value.userType(), c.expected.userType());
        EXPECT_EQ(ok, c.ok);
    }
}

TEST(XmlValueTest, ReadsContainersTolerantly)
{
    bool ok = false;
    QVariant const list = parseText(QStringLiteral("<value><array><data><value><int>1</int></value>"
                                                   "<other/></data></array></value>"),
        ok);
    // The unknown element keeps its place as an invalid entry, so later items would not shift; the
    // assertion also guards the indexing below.
    ASSERT_EQ(list.toList().size(), 2);
    EXPECT_EQ(list.toList()[0].toInt(), 1);
    EXPECT_FALSE(list.toList()[1].isValid());

    QVariant const map = parseText(QStringLiteral("<value><struct><member><name>k</name><value><int>1</int></value>"
                                                  "</member><junk/><member><value><int>2</int></value></member>"
                                                  "<member><name>k</name><value><int>3</int></value></member>"
                                                  "</struct></value>"),
        ok);
    // Of the two members named k the later wins, 3 over 1. The junk element is skipped, and the
    // member without a name is still kept with its value 2.
    EXPECT_EQ(map.toMap(), (QVariantMap { { "k", qlonglong(3) }, { "", qlonglong(2) } }));
}

} // namespace

// Blanks inside containers and in the names of settings and groups come back
// through the document as they were written.
TEST(XmlValueTest, BlanksInContainersAndNamesComeBackThroughTheDocument)
{
    // XML parsers may drop text made only of blanks and turn a carriage return into a line feed,
    // so each kind is tried alone and mixed. 0xA0 is the no-break space, which QChar also counts
    // as a space.
    QStringList const blanks { " ", "\t", "\r", " \r\n ", "\n\r\t", QString(QChar(0xA0)) };
    for (QString const& blank : blanks) {
        // Percent encoding makes the blank visible in a failure message: a tab shows as %09.
        SCOPED_TRACE(blank.toUtf8().toPercentEncoding().toStdString());
        NSettings::SettingsTable table;
        // The four entries put the blank in every position: in a list and a nested list, as map
        // key and map value, as a setting's name, and as a group's name.
        table[QStringLiteral("g")][QStringLiteral("variants")] = QVariantList { blank, QVariantList { blank } };
        table[QStringLiteral("g")][QStringLiteral("map")] = QVariantMap { { blank, blank }, { "k", blank } };
        table[QStringLiteral("g")][blank] = QStringLiteral("named");
        table[blank][QStringLiteral("k")] = blank;
        NSettings::DocumentAttributes attributes;
        QString const text = NSettings::serialize(table, attributes);
        NSettings::DocumentAttributes readAttributes;
        NSettings::SettingsTable const read = NSettings::unserialize(text, readAttributes);
        // Walks the table that was written, so an entry lost on the way shows up as an invalid
        // value against the original.
        for (auto group = table.constBegin(); group != table.constEnd(); ++group)
            for (auto key = group->constBegin(); key != group->constEnd(); ++key)
                EXPECT_EQ(read.value(group.key()).value(key.key()), key.value())
                    << group.key().toStdString() << "/" << key.key().toStdString() << "\n"
                    << text.toStdString();
    }
}
