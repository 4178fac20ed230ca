/*
 * Finds smile codes in text, turns them into <sm> elements and turns such elements back into
 * codes. The fixture tests use the shared smile list, while the later ones build their own lists
 * with smileOf and code to control names, alternative texts and variants. Those lists show how
 * appendSmiles merges repeated smiles, which text wins when several could answer, and which
 * records are refused.
 */
#include "fakes/smile_fixture.h"
#include "support/qt_printers.h"
#include <zyl/textconvertor/smile_convertor.h>

#include "support/assertion.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace textconvertor;

namespace {

using Found = QList<QPair<int, int>>;

// Keeps the position and length of a match and drops its element text, so the tables below need no
// markup.
Found positions(CSmileConvertor const& a_convertor, QString const& a_text)
{
    Found found;
    for (auto const& match : a_convertor.findSmiles(a_text, true))
        found.append(match.first);
    return found;
}

// Builds a smile without variants; tests that need an alt or specifies assign them afterwards.
Smile smileOf(QString const& a_name, QList<Instance> const& a_instances, QString const& a_main = QString())
{
    return Smile { a_name, QString(), a_main, a_instances, {} };
}

// With a_regExp true the text is a pattern to match instead of a literal code.
Instance code(QString const& a_text, bool a_regExp = false)
{
    return Instance { a_text, QString(), a_regExp };
}

} // namespace

class SmileConvertorTest : public testing::Test
{
protected:
    void SetUp() override { textconvertor_test::fillSmiles(m_smiles); }
    CSmileConvertor m_smiles;
};

TEST_F(SmileConvertorTest, FindsLongestPlainCodesAndMinimalPatterns)
{
    struct Case
    {
        QString text;
        Found found;
    };
    // At one position the longest literal code wins: ":))" gives length 3, not the 2 of ":)". A
    // pattern takes its shortest match, so ":DDD" gives length 2. Letter case does not matter for
    // ":d".
    Case const cases[] = {
        { "a:))", { { 1, 3 } } },
        { "x:DDD", { { 1, 2 } } },
        { ":d", { { 0, 2 } } },
        { ":):)", { { 0, 2 }, { 2, 2 } } },
        { "D:D", { { 1, 2 } } },
        { "no smile", {} },
        { "", {} },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(positions(m_smiles, c.text), c.found);
    }
    EXPECT_TRUE(CSmileConvertor().findSmiles(":)", false).isEmpty());
}

TEST_F(SmileConvertorTest, WritesElementsWithTheCodesOwnAltAndTheTypedCode)
{
    // The flag set to true leaves out v. Text that is no known code comes back unchanged, and a
    // pattern's match puts the typed ":d" into v, not the pattern.
    EXPECT_EQ(m_smiles.zylFormatSmile(":)", true), "<sm a=\"happy\">smile</sm>");
    EXPECT_EQ(m_smiles.zylFormatSmile(":)", false), "<sm a=\"happy\" v=\":)\">smile</sm>");
    EXPECT_EQ(m_smiles.zylFormatSmile(":-(", false), ":-(");
    EXPECT_EQ(m_smiles.findSmiles("ab:dD", false).value(0).second, "<sm v=\":d\">grin</sm>");
}

TEST_F(SmileConvertorTest, AnswersMainCodesAndAlternativeTexts)
{
    EXPECT_EQ(m_smiles.mainSmile(Type { "smile", "", "" }), ":)");
    // A code carried in the Type's third field goes before the listed one and is returned without
    // decoding its entity.
    EXPECT_EQ(m_smiles.mainSmile(Type { "smile", "", "&lt;3" }), "&lt;3");
    EXPECT_EQ(m_smiles.mainSmile(Type { "nosuch", "", "" }), "*nosuch*");
    EXPECT_EQ(m_smiles.alt(Type { "nosuch", "", "" }), "nosuch");
    // The v attribute is ignored here: the answer is the smile's own main code, which for grin is
    // the text of its pattern.
    EXPECT_EQ(m_smiles.convertSmileToPlaint("<sm v=\"x\">grin</sm>"), ":D+");
    EXPECT_EQ(m_smiles.convertSmileToPlaint("<sm>:grin</sm>"), "*:grin*");
    EXPECT_EQ(m_smiles.convertSmileToPlaint("<sm></sm>"), "");
}

TEST(SmileConvertor, MergesListsKeepingWhatCameFirst)
{
    CSmileConvertor convertor;
    Smile heart = smileOf("heart", { code("<3") });
    heart.alt = "love";
    heart.specifies = { Specify { "red", "", "", { code("<3r") } }, Specify { "blue", "blue heart", "", {} } };
    convertor.appendSmiles({ heart });

    // This second record for heart can only fill gaps: its "(L)" is taken because the first had no
    // main code, while "love" keeps its place over "other". The code "<3r" already belongs to
    // heart:red, so dup ends up without a code and answers "*dup*".
    Smile later = smileOf("heart", { code("<3"), code("&lt;3") }, "(L)");
    later.alt = "other";
    convertor.appendSmiles({ later, smileOf("dup", { code("<3r") }) });

    EXPECT_EQ(convertor.findSmiles("<3", true).value(0).second, "<sm>heart</sm>");
    EXPECT_EQ(convertor.findSmiles("<3r", true).value(0).second, "<sm>heart:red</sm>");
    EXPECT_EQ(convertor.alt(Type { "heart", "", "" }), "love");
    EXPECT_EQ(convertor.alt(Type { "heart", "blue", "" }), "blue heart");
    // A variant without an alternative text of its own answers that of its smile.
    EXPECT_EQ(convertor.alt(Type { "heart", "red", "" }), "love");
    EXPECT_EQ(convertor.mainSmile(Type { "heart", "red", "" }), "(L)");
    EXPECT_EQ(convertor.mainSmile(Type { "dup", "", "" }), "*dup*");
}

TEST(SmileConvertor, MainCodeFallsBackToTheFirstVariant)
{
    CSmileConvertor convertor;
    Smile bare = smileOf("bare", {});
    // The first variant has neither a main code nor instances, so it is passed over and the next
    // one's "(v)" answers for the smile.
    bare.specifies = { Specify { "empty", "", "", {} }, Specify { "v", "", "(v)", { code(":v") } } };
    convertor.appendSmiles({ bare });
    EXPECT_EQ(convertor.mainSmile(Type { "bare", "", "" }), "(v)");
}

TEST(SmileConvertor, SkipsInvalidRecordsAndEmptyMatchingPatterns)
{
    CSmileConvertor convertor;
    // Markup characters in a name or alternative text make a record unusable: "a<b" loses the
    // whole smile, but the quote in the text of ":g" loses just that code. The nameless variant
    // with ":e" is dropped too, while "(o)" still works.
    Smile bad = smileOf("a<b", { code(":x") });
    Smile good = smileOf("good", { Instance { ":g", "a\"b", false }, code("(o)"), code("(:Z)?", true) });
    good.specifies = { Specify { "", "", "", { code(":e") } } };
    convertor.appendSmiles({ bad, good });

    EXPECT_TRUE(convertor.findSmiles(":x :g :e", true).isEmpty());
    // "(:Z)?" fits the empty text at every "("; such a match is none.
    EXPECT_EQ(positions(convertor, "(x (o)"), (Found { { 3, 3 } }));
}

TEST(SmileConvertor, ConvertToInternalIsNotSupported)
{
    // The lambda runs under failedAssertion, which hands back the assertion's message to be
    // searched.
    EXPECT_NE(
        failedAssertion([] { CSmileConvertor().convertToInternal("x"); }).find("no case assert"), std::string::npos);
}
