/*
 * Tests the reading of a single table file without loading it through init(). loadSmilesSchema()
 * parses the file and checks its root tag, loadSmile() turns one smile element into a record, and
 * preload() adds the rules about the table's name. These functions report failure by throwing a
 * pointer, so the tests call them through raised(), which takes the pointer over. The failures are
 * also checked for the line they leave in the log.
 */
#include "fakes/smiles_world.h"
#include "smiletable.h"
#include "smiletableerrors.h"
#include "smiletablereader.h"
#include "support/qt_printers.h"
#include <weftline/logger/levels.h>

#include <memory>
#include <typeinfo>

namespace {

using ReaderTest = SmilesTest;

// A file that fails to open: a_line is the whole ERROR line, or its start
// where the XML parser's message follows.
struct BrokenFile
{
    QString file;
    // A null text means that no file is written, so that opening the path fails.
    QString text;
    // Compared with the whole of what(), in which a broader kind stands before the exact one.
    char const* what;
    QString line;
    bool lineIsPrefix;
};

// The error the call raises, owned by the caller; null when it raises none.
template <class Call> std::unique_ptr<NSmiles::smileTableLoadError> raised(Call&& a_call)
{
    try {
        // An exception of another type is not caught here and fails the test that made the call.
        a_call();
    } catch (NSmiles::smileTableLoadError* a_error) {
        // The handler catches a pointer to the base kind, which also matches pointers to the kinds
        // derived from it. Without the unique_ptr the thrown object would leak.
        return std::unique_ptr<NSmiles::smileTableLoadError>(a_error);
    }
    return nullptr;
}

TEST_F(ReaderTest, BrokenFilesRaiseTheirKindAndLogWhy)
{
    // None of the 100000 inner tags is closed, so the text is malformed as well as deep.
    QString const deep = QStringLiteral("<smiles>") + QStringLiteral("<a>").repeated(100000);
    BrokenFile const cases[] = {
        { "smile.smilestable", "<smile><name>x</name></smile>", "smileTableParseError: smileTableInvalieError",
            "first tag must be 'smiles'", false },
        { "broken.smilestable", "<smiles><smile></smiles>", "smileTableParseError: smileTableXmlParseError",
            "parse smile table: ", true },
        // Refused before the recursive DOM parser could run out of stack.
        { "deep.smilestable", deep, "smileTableParseError: smileTableXmlParseError", "parse smile table: ", true },
        { "missing.smilestable", QString(), "smileTableLoadError: smileTableReadError",
            "load smile table file error: " + folder + "missing.smilestable", false },
    };
    for (BrokenFile const& broken : cases) {
        QString const path = broken.text.isNull() ? folder + broken.file : writeFile(broken.file, broken.text);
        std::unique_ptr<NSmiles::smileTableLoadError> const error = raised([&] { NSmiles::loadSmilesSchema(path); });
        ASSERT_TRUE(error) << broken.what;
        EXPECT_STREQ(broken.what, error->what());
        // Only the first line of info() is compared; it names the same base kind in all four
        // cases.
        EXPECT_EQ("smileTableLoadError", error->info().section('\n', 0, 0));
        std::vector<std::wstring> const errors = takeLogs(mlog::LL_ERROR);
        // Has to stop the test on a wrong count, since errors[0] is read below.
        ASSERT_EQ(1u, errors.size()) << broken.what;
        std::wstring const line = broken.line.toStdWString();
        if (broken.lineIsPrefix)
            EXPECT_EQ(0u, errors[0].find(line)) << errors[0];
        else
            EXPECT_EQ(line, errors[0]);
    }
}

TEST_F(ReaderTest, ANamedTableNeedsExactlyOneNonEmptyNameAndTheDefaultNone)
{
    // The three cases are no name element, one empty name element and two filled ones.
    for (QString const& names : { QString(), nameXml(QString()), nameXml("a") + nameXml("b") }) {
        QString const path = writeTable("named.smilestable", names + smileXml("smile", ":)"));
        NSmiles::CSmileTable table(plugin);
        std::unique_ptr<NSmiles::smileTableLoadError> const error = raised([&] { table.preload(path, false); });
        ASSERT_TRUE(error) << names.toStdString();
        // typeid on the dereferenced pointer gives the object's real type, so a broader kind would
        // not pass.
        EXPECT_EQ(typeid(NSmiles::smileTableInvalieError), typeid(*error));
        EXPECT_EQ(std::vector<std::wstring> { L"error name element" }, takeLogs(mlog::LL_ERROR));
    }

    // With true as the second argument the missing name is accepted, and name() stays empty.
    Ptr<NSmiles::CSmileTable> const table = _new_ptr(new NSmiles::CSmileTable(plugin));
    table->preload(writeTable("default.smilestable", smileXml("smile", ":)")), true);
    EXPECT_EQ("", table->name());
    EXPECT_EQ("<sm>smile</sm>", smileOf(table, ":)"));
}

TEST_F(ReaderTest, RecordsTakeTheirFieldsAndOnlyRegExpOneMakesAPattern)
{
    QString const path = writeTable("records.smilestable",
        "<name>t</name><smile alt=\"happy\"><name>smile</name><main>:)</main>"
        "<instance alt=\"grin\">:)</instance><instance reg_exp=\"true\">:-+)</instance>"
        "<instance reg_exp=\"1\">:-+\\)</instance>"
        "<specify alt=\"wide\"><name>big</name><main>:))</main><instance>:))</instance></specify>"
        "<other><instance>ignored</instance></other></smile>"
        "<smile><instance>:<b>(</b></instance></smile>");
    QDomElement const root = NSmiles::loadSmilesSchema(path);
    textconvertor::Smile const smile = NSmiles::loadSmile(root.firstChildElement("smile"));
    EXPECT_EQ("smile", smile.name);
    EXPECT_EQ("happy", smile.alt);
    EXPECT_EQ(":)", smile.main);
    // Five instance elements lie somewhere inside this smile, but only its three direct children
    // count. The one inside specify belongs to that record, and the one inside other is dropped.
    ASSERT_EQ(3, smile.instances.size());
    EXPECT_EQ(":)", smile.instances[0].text);
    EXPECT_EQ("grin", smile.instances[0].alt);
    EXPECT_FALSE(smile.instances[0].regExp);
    EXPECT_EQ(":-+)", smile.instances[1].text);
    EXPECT_FALSE(smile.instances[1].regExp) << "only \"1\" marks a pattern";
    EXPECT_TRUE(smile.instances[2].regExp);
    ASSERT_EQ(1, smile.specifies.size());
    EXPECT_EQ("big", smile.specifies[0].name);
    EXPECT_EQ("wide", smile.specifies[0].alt);
    EXPECT_EQ(":))", smile.specifies[0].main);
    ASSERT_EQ(1, smile.specifies[0].instances.size());

    // The second smile has only an instance: its missing name, main text and alt read as empty and
    // raise no error.
    textconvertor::Smile const bare = NSmiles::loadSmile(root.firstChildElement("smile").nextSiblingElement("smile"));
    EXPECT_EQ("", bare.name);
    EXPECT_EQ("", bare.main);
    EXPECT_EQ("", bare.alt);
    ASSERT_EQ(1, bare.instances.size());
    EXPECT_EQ(":(", bare.instances[0].text) << "the text of everything inside";
}

} // namespace
