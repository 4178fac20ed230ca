/*
 * Checks the XML text that settings are written to and the store that holds them in memory.
 * serialize(), unserialize() and merge() work on a table of groups, keys and values, and
 * CSettingsStore adds change detection and a signal when a text is read in. Two helpers serve the
 * tests: one builds a setting element, the other turns a raised error into its message so that it
 * can be compared as text.
 */
#include <weftline/sequence/exception.h>
#include <zyl/settings/settingserrors.h>
#include <zyl/settings/settingsstore.h>

#include "support/qt_printers.h"

#include <gtest/gtest.h>

#include <QPointF>
#include <QSignalSpy>

namespace {

using NSettings::SettingsTable;

// The message of the UnserializeError the call raised, or an empty text.
template <class F> QString unserializeError(F a_call)
{
    try {
        a_call();
    } catch (sequence::exception const& error) {
        // The sequence exception wraps the real error, so its type is found by a cast. Another
        // kind gives "other error", which keeps it apart from the empty text of a call that
        // succeeded.
        auto const* unserialize = dynamic_cast<NSettings::UnserializeError const*>(error.get());
        return unserialize ? unserialize->info() : QStringLiteral("other error");
    }
    return QString();
}

// The second argument is the whole value element, not just its content, so a test can leave it out
// or make it malformed.
QString setting(QString const& a_name, QString const& a_value)
{
    return QStringLiteral("<setting><name>%1</name>%2</setting>").arg(a_name, a_value);
}

TEST(SettingsDocumentTest, WritesTheDocumentedLayout)
{
    SettingsTable table;
    table[QStringLiteral("ContactsList")][QStringLiteral("columnCount")] = 2;
    QString const text = NSettings::serialize(
        table, { { QStringLiteral("version"), QStringLiteral("7") }, { QStringLiteral("server-modify"), "true" } });
    QStringList const lines = text.split('\n');
    // The opening tag, nine more lines, and the empty piece that split() gives after the last line
    // break make 11.
    ASSERT_EQ(lines.size(), 11) << text.toStdString();
    EXPECT_TRUE(lines[0].startsWith(QLatin1String("<settings ")));
    // Each attribute is looked for on its own, which leaves their order in the tag open.
    EXPECT_TRUE(lines[0].contains(QLatin1String("version=\"7\"")));
    EXPECT_TRUE(lines[0].contains(QLatin1String("server-modify=\"true\"")));
    QStringList const rest = lines.mid(1);
    EXPECT_EQ(rest,
        (QStringList { " <group name=\"ContactsList\">", "  <setting>", "   <name>columnCount</name>", "   <value>",
            "    <int>2</int>", "   </value>", "  </setting>", " </group>", "</settings>", "" }));

    EXPECT_EQ(NSettings::serialize(SettingsTable(), {}), QStringLiteral("<settings/>\n"));
}

TEST(SettingsDocumentTest, RejectsTextsWithoutRoot)
{
    for (QString const& text : { QString(), QStringLiteral("<foo/>"), QStringLiteral("not xml") }) {
        SCOPED_TRACE(text.toStdString());
        NSettings::CSettingsStore store;
        // The store, the attributes and the spy are set up beforehand to show that a rejected text
        // changes none of them and sends no signal.
        store.set("k", "g", 1);
        QSignalSpy spy(&store, &NSettings::CSettingsStore::unserialized);
        NSettings::DocumentAttributes attributes { { "version", "3" } };
        EXPECT_EQ(unserializeError([&] { store.unserialize(text, true, attributes); }),
            QStringLiteral("settings: root settings tag not found"));
        EXPECT_EQ(store.value("k", "g"), QVariant(1));
        EXPECT_EQ(attributes, (NSettings::DocumentAttributes { { "version", "3" } }));
        EXPECT_EQ(spy.count(), 0);
    }
}

// The service's settings copy is read the same way: 9,000 levels of arrays
// overflowed the stack of the DOM parser.
TEST(SettingsDocumentTest, RejectsValuesNestedTooDeepAndReadsDeepOnes)
{
    // Each level opens a value, an array and a data element around the next, so 9000 levels are
    // 27,000 open elements. The innermost value is the integer 1.
    auto const nested = [](int a_levels) {
        return "<settings><group name=\"g\"><setting><name>k</name>"
            + QStringLiteral("<value><array><data>").repeated(a_levels) + "<value><int>1</int></value>"
            + QStringLiteral("</data></array></value>").repeated(a_levels) + "</setting></group></settings>";
    };
    NSettings::DocumentAttributes attributes;
    // Starts as one list and is wrapped 49 more times, which makes the 50 levels asked for below.
    QVariant expected = QVariantList { qlonglong(1) };
    for (int i = 1; i < 50; ++i)
        expected = QVariantList { expected };
    EXPECT_EQ(NSettings::unserialize(nested(50), attributes).value("g").value("k"), expected);
    // A text nested too deep is refused as a whole, with the same error as one that has no root.
    EXPECT_EQ(unserializeError([&] { NSettings::unserialize(nested(9000), attributes); }),
        QStringLiteral("settings: root settings tag not found"));
}

TEST(SettingsDocumentTest, SkipsUnreadableSettingsAndJoinsGroups)
{
    // The two groups named keys are joined, and the later value of "a" replaces the first. The
    // settings with an empty name, a nil, an unknown type, no value or an empty point are skipped
    // without an error.
    QString const text
        = QStringLiteral("<?xml version=\"1.0\"?><settings version=\"5\" extra=\"x\">"
                         "<group name=\"keys\">%1%2%3%4%5%6</group>"
                         "<group name=\"keys\">%7</group><group name=\"empty\"/><junk/>"
                         "<group>%8</group></settings>")
              .arg(setting("a", "<value><int>1</int></value>"), setting("", "<value><int>2</int></value>"),
                  setting("nil", "<value><nil/></value>"), setting("unknown", "<value><i4>2</i4></value>"),
                  setting("novalue", ""), setting("origin", "<value><point/></value>"),
                  setting("a", "<value><string>later</string></value>"),
                  setting("nameless", "<value><boolean>1</boolean></value>"));
    NSettings::DocumentAttributes attributes { { "version", "1" }, { "kept", "y" } };
    SettingsTable const table = NSettings::unserialize(text, attributes);
    // Attributes in the text replace or add to those passed in, and the ones it does not mention
    // stay.
    EXPECT_EQ(attributes, (NSettings::DocumentAttributes { { "version", "5" }, { "extra", "x" }, { "kept", "y" } }));
    EXPECT_EQ(table.value("keys"), (QHash<QString, QVariant> { { "a", "later" } }));
    // A group without settings still gets its entry in the table, and a group without a name is
    // filed under the empty one.
    EXPECT_TRUE(table.contains("empty"));
    EXPECT_EQ(table.value("").value("nameless"), QVariant(true));
}

TEST(SettingsDocumentTest, RoundTripsThroughText)
{
    SettingsTable table;
    // Holds characters that XML must escape, next to letters outside ASCII.
    table["g"]["text"] = QStringLiteral("Привет & <b>");
    table["h"]["list"] = QVariantList { 1, "x" };
    // Qt counts the point (0, 0) as null, and it does not survive the round trip, as the last
    // check shows.
    table["h"]["zero point"] = QPointF(0, 0);
    NSettings::DocumentAttributes attributes;
    SettingsTable const back = NSettings::unserialize(NSettings::serialize(table, {}), attributes);
    EXPECT_EQ(back.value("g").value("text"), table["g"]["text"]);
    // Integers come back from the text as qlonglong, whatever integer type was written.
    EXPECT_EQ(back.value("h").value("list"), QVariant(QVariantList { qlonglong(1), "x" }));
    EXPECT_FALSE(back.value("h").contains("zero point"));
}

TEST(SettingsDocumentTest, MergesWithAndWithoutOverwrite)
{
    SettingsTable a;
    a["g"]["shared"] = 1;
    a["g"]["onlyA"] = 2;
    SettingsTable b;
    b["g"]["shared"] = 10;
    b["g"]["onlyB"] = 3;
    // Looking the group up with [] creates it empty.
    b["new"];

    // Without overwriting, the first table wins where both have the key, so "shared" stays 1, and
    // keys found only in the second are added. A group that brings no keys is not created.
    SettingsTable const kept = NSettings::merge(a, b, false);
    EXPECT_EQ(kept.value("g"), (QHash<QString, QVariant> { { "shared", 1 }, { "onlyA", 2 }, { "onlyB", 3 } }));
    EXPECT_FALSE(kept.contains("new"));
    EXPECT_EQ(NSettings::merge(a, b, true).value("g").value("shared"), QVariant(10));
}

TEST(SettingsStoreTest, SetReportsRealChangesOnly)
{
    NSettings::CSettingsStore store;
    EXPECT_TRUE(store.set("k", "g", 5));
    EXPECT_FALSE(store.set("k", "g", 5));
    EXPECT_FALSE(store.set("k", "g", qlonglong(5))) << "values compare after conversion";
    // Setting an invalid value removes the key.
    EXPECT_TRUE(store.set("k", "g", QVariant()));
    EXPECT_TRUE(store.groups().isEmpty()) << "the last key takes its group along";
    EXPECT_FALSE(store.set("absent", "g", QVariant())) << "two invalid values are equal";
    EXPECT_TRUE(store.set("absent", "g", QVariant(QString()))) << "a null string is of another kind";
    // The null string counted as a change but left nothing in the store, so a result of true does
    // not mean that a value is now held.
    EXPECT_TRUE(store.groups().isEmpty());
}

TEST(SettingsStoreTest, UnserializeMergesAndAnnounces)
{
    NSettings::CSettingsStore store;
    store.set("local", "g", 1);
    store.set("both", "g", 1);
    QSignalSpy spy(&store, &NSettings::CSettingsStore::unserialized);
    QString const text
        = QStringLiteral("<settings><group name=\"g\">%1%2</group></settings>")
              .arg(setting("both", "<value><int>2</int></value>"), setting("remote", "<value><int>3</int></value>"));

    // The flag decides who wins for a key on both sides: here the store keeps its 1, and the read
    // with true further down takes the 2 from the text.
    store.unserialize(text, false);
    EXPECT_EQ(store.value("both", "g"), QVariant(1));
    EXPECT_EQ(store.value("remote", "g"), QVariant(qlonglong(3)));
    store.unserialize(text, true);
    EXPECT_EQ(store.value("both", "g"), QVariant(qlonglong(2)));
    // Even an overwriting read merges: a key that the text does not mention stays in the store.
    EXPECT_EQ(store.value("local", "g"), QVariant(1));
    store.unserialize(QStringLiteral("<settings/>"), true);
    // Three reads give three signals, although the last one had no settings to bring.
    EXPECT_EQ(spy.count(), 3);
}

} // namespace
