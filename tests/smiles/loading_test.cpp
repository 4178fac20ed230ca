/*
 * Checks what the smiles plug-in makes of the table files in its folder: which file is registered
 * under which name, which one fills the default table, and what is logged about the rest. The
 * tests write their files first, since init() is what loads them, and then ask registeredTable()
 * or table() for the smile of a code. A code that comes back unchanged means that the table has no
 * smile for it.
 */
#include "fakes/smiles_world.h"
#include "fakes/table_talkers.h"
#include "support/qt_printers.h"
#include <weftline/logger/levels.h>
#include <zyl/plugin/pluginnames.h>

#include <algorithm>

namespace {

using LoadingTest = SmilesTest;

// Matches whole lines, so a longer line that merely contains a_line does not count.
int countOf(std::vector<std::wstring> const& a_lines, std::wstring const& a_line)
{
    return int(std::count(a_lines.begin(), a_lines.end(), a_line));
}

// The local plug-in hides the fixture's member of that name, so that construction, init and
// destruction all fall inside the test.
TEST_F(LoadingTest, InitNamesThePluginAndLogsItsLifeCycle)
{
    Ptr<NSmiles::CSmilesPlugin> plugin = _new_ptr(new NSmiles::CSmilesPlugin(manager));
    EXPECT_EQ(std::vector<std::wstring> { L"[CONSTUCTOR] " }, takeLogs(mlog::LL_INFO));
    writeTable("default.smilestable", smileXml("smile", ":)"));
    writeTable("x.smilestable", nameXml("x") + smileXml("cool", "8)"));
    ASSERT_TRUE(plugin->init());
    EXPECT_EQ(NPluginNames::smiles, plugin->pluginInfo().value(Value_Name).toString());
    EXPECT_FALSE(plugin->pluginInfo().value(Value_Author).toString().isEmpty());
    std::vector<std::wstring> const info = takeLogs(mlog::LL_INFO);
    EXPECT_EQ(1, countOf(info, L"[begin] [INIT] "));
    EXPECT_EQ(1, countOf(info, L"[end] [INIT] "));

    plugin = nullptr;
    // No event loop runs here, so the deferred deletion has to be carried out by hand before the
    // destructor can log its line.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(1, countOf(takeLogs(mlog::LL_TRACE), L"[DESTUCTOR] ")) << "no table keeps the plug-in alive";
}

// The order ignores case: "a" comes before "B", so B's table is the later one and its "second"
// wins. By character codes "B" (66) would come before "a" (97) and "first" would win.
TEST_F(LoadingTest, OfTwoFilesWithOneNameTheLaterByFileNameIsRegistered)
{
    writeTable("B.smilestable", nameXml("same") + smileXml("second", ":)"));
    writeTable("a.smilestable", nameXml("same") + smileXml("first", ":)"));
    ASSERT_TRUE(plugin->init());
    EXPECT_EQ("<sm>second</sm>", smileOf(plugin->registeredTable("same"), ":)"));
}

TEST_F(LoadingTest, OnlyTheExactDefaultFileFillsTheDefaultTable)
{
    writeTable("default.smilestable", smileXml("smile", ":)"));
    writeTable("x.default.smilestable", nameXml("x") + smileXml("cool", "8)"));
    ASSERT_TRUE(plugin->init());
    EXPECT_FALSE(plugin->registeredTable("x"));
    EXPECT_EQ("<sm>smile</sm>", smileOf(plugin->table(nullptr), ":)"));
    EXPECT_EQ("8)", smileOf(plugin->table(nullptr), "8)"));
}

TEST_F(LoadingTest, WithoutTableFilesEveryTalkerGetsAnEmptyDefaultTable)
{
    // The folder is there but empty in the first round and gone in the second. This order matters,
    // as the removal is not undone.
    for (bool const withFolder : { true, false }) {
        if (!withFolder)
            QDir(folder).removeRecursively();
        Ptr<NSmiles::CSmilesPlugin> const fresh = _new_ptr(new NSmiles::CSmilesPlugin(manager));
        ASSERT_TRUE(fresh->init());
        for (Ptr<ITalker> const& talker : { Ptr<ITalker>(), _new_ptr<ITalker>(new CTableTalker("x")) }) {
            Ptr<ISmileTable const> const table = fresh->table(talker);
            ASSERT_TRUE(table);
            // Compares the pointers: a talker that names the unknown table "x" gets the very table
            // registered under the null name, not a copy.
            EXPECT_EQ(fresh->registeredTable(QString()), table);
            EXPECT_EQ(":)", smileOf(table, ":)"));
        }
    }
}

TEST_F(LoadingTest, BadFilesAreLoggedAndLeftOutWhileTheOthersLoad)
{
    // The default file is malformed XML because its tag is never closed, while the bad file is
    // well formed but has the wrong root tag.
    writeTable("default.smilestable", "<smile>");
    QString const bad = writeFile("bad.smilestable", "<smile/>");
    writeTable("good.smilestable", nameXml("good") + smileXml("cool", "8)"));
    QString const nameless = writeTable("nameless.smilestable", smileXml("cool", "8)"));
    ASSERT_TRUE(plugin->init());

    std::vector<std::wstring> const errors = takeLogs(mlog::LL_ERROR);
    EXPECT_EQ(1, countOf(errors, L"error load default smile table"));
    EXPECT_EQ(1,
        countOf(errors,
            L"error load smile table " + bad.toStdWString() + L":smileTableParseError: smileTableInvalieError"));
    EXPECT_EQ(1,
        countOf(errors,
            L"error load smile table " + nameless.toStdWString() + L":smileTableParseError: smileTableInvalieError"));
    EXPECT_EQ("<sm>cool</sm>", smileOf(plugin->registeredTable("good"), "8)"));
    EXPECT_EQ(":)", smileOf(plugin->table(nullptr), ":)"));
}

} // namespace
