/*
 * Checks how a smile table draws on other tables. A named table also takes in the registered
 * tables whose names are its own cut short at a dot, and the default table, while its own smiles
 * keep their codes. Such tables are found through the plug-in, so the tests that rely on them
 * write the files and call init() first. Whole texts are covered at the end: two conversions leave
 * them as they are and the third is refused.
 */
#include "fakes/smiles_world.h"
#include "smiletable.h"
#include "support/assertion.h"

namespace {

using TableTest = SmilesTest;

TEST_F(TableTest, ANamedTableTakesInTheDefaultTableAfterItsOwnSmiles)
{
    writeTable("default.smilestable", smileXml("smile", ":)") + smileXml("sad", ":("));
    writeTable("x.smilestable", nameXml("x") + smileXml("grin", ":)") + smileXml("cool", "8)"));
    ASSERT_TRUE(plugin->init());

    Ptr<NSmiles::CSmileTable> const x = plugin->registeredTable("x");
    ASSERT_TRUE(x);
    EXPECT_EQ("<sm>grin</sm>", smileOf(x, ":)")) << "its own smile keeps the code";
    EXPECT_EQ("<sm>sad</sm>", smileOf(x, ":("));
    EXPECT_EQ("<sm>cool</sm>", smileOf(x, "8)"));

    Ptr<NSmiles::CSmileTable> const standard = plugin->registeredTable(QString());
    EXPECT_EQ("<sm>smile</sm>", smileOf(standard, ":)"));
    EXPECT_EQ("8)", smileOf(standard, "8)")) << "the default table takes in nothing";
}

TEST_F(TableTest, ADottedNameTakesInEachShorterRegisteredName)
{
    // No file is named "a.b", so the walk from "a.b.c" has to go on past that gap to reach "a".
    writeTable("1.smilestable", nameXml("a") + smileXml("wink", ";)"));
    writeTable("2.smilestable", nameXml("a.b.c") + smileXml("cool", "8)"));
    writeTable("default.smilestable", smileXml("smile", ":)"));
    ASSERT_TRUE(plugin->init());

    Ptr<NSmiles::CSmileTable> const abc = plugin->registeredTable("a.b.c");
    ASSERT_TRUE(abc);
    // Each code comes from a different table: the first from "a", the second from "a.b.c" itself
    // and the third from the default table.
    for (char const* code : { ";)", "8)", ":)" })
        EXPECT_NE(code, smileOf(abc, code)) << code;
    EXPECT_EQ("8)", smileOf(plugin->registeredTable("a"), "8)"));
}

TEST_F(TableTest, WalkOfRelatedNames)
{
    struct Step
    {
        char const* name;
        char const* next;
    };
    // The name is cut at its last dot, so "a.b.c" gives "a.b" and "a." gives "a". A name without a
    // dot gives the empty name, which gives itself again, so a walk has to end there.
    for (Step const step : { Step { "a.b.c", "a.b" }, Step { "a.b", "a" }, Step { "a", "" }, Step { ".a", "" },
             Step { "a.", "a" }, Step { "", "" } })
        EXPECT_EQ(step.next, NSmiles::relatedTableName(step.name)) << step.name;
}

TEST_F(TableTest, WithoutARegisteredDefaultTableATableHoldsItsOwnSmilesAlone)
{
    writeTable("default.smilestable", smileXml("smile", ":)"));
    // init() is not called, so the default file lies in the folder without being registered, and
    // the table finds nothing to take in.
    Ptr<NSmiles::CSmileTable> const table = _new_ptr(new NSmiles::CSmileTable(plugin));
    table->preload(writeTable("x.smilestable", nameXml("x") + smileXml("cool", "8)")), false);
    EXPECT_EQ("x", table->name());
    EXPECT_EQ("<sm>cool</sm>", smileOf(table, "8)"));
    EXPECT_EQ(":)", smileOf(table, ":)"));
}

TEST_F(TableTest, TextsPassUnchangedAndConversionToInternalIsRefused)
{
    NSmiles::CSmileTable const table(plugin);
    QString const text = QStringLiteral("<mm>a :)</mm>");
    EXPECT_EQ(text, table.allFromInternalToPlaint(text));
    EXPECT_EQ(text, table.allToDisplayHtml(text));
    EXPECT_NE(std::string::npos, failedAssertion([&] { table.allToInternal(text); }).find("no case assert"));
}

} // namespace
