/*
 * Reads RTF into the internal markup through the typed convert call and compares whole strings.
 * The inputs range from ordinary paragraphs and escapes to foreign control words, input cut off in
 * mid-escape, thousands of nested groups and text beyond the length limit. One test feeds the RTF
 * writer's output back in, so reader and writer have to agree on their escapes.
 */
#include "fakes/smile_fixture.h"
#include "formatted_size.h"
#include "rtf_reader.h"
#include "rtf_writer.h"
#include "step_parsing_convert.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

using namespace textconvertor;

namespace {

QString readRtf(QString const& a_rtf, CSmileConvertor const* a_smiles = nullptr)
{
    return convert<text::Internal, text::Rtf>(text::Rtf { a_rtf }, a_smiles).value;
}

} // namespace

TEST(RtfReader, ReadsParagraphsEscapesAndForeignRtf)
{
    struct Case
    {
        QString rtf;
        QString internal;
    };
    Case const cases[] = {
        { "{\\rtf1 a\\par b}", "<mm><p>a</p><p>b</p></mm>" },
        { "{\\rtf1 a\\par}", "<mm><p>a</p><p></p></mm>" },
        { "{\\rtf1 \\'e0\\u1071?x}", "<mm><p>\u0430\u042fx</p></mm>" },
        { "{\\rtf1 \\u1071? x}", "<mm><p>\u042f x</p></mm>" },
        { "{\\rtf1 \\ul x}", "<mm><p> x</p></mm>" },
        { "{\\rtf1{\\fonttbl Arial;}hi}", "<mm><p>Arial;hi</p></mm>" },
        { "{\\rtf1 a\\\\b\\\\par{x\\}y}\\{}", "<mm><p>a\\b\\parx}y{</p></mm>" },
        { "{\\rtf1 a\\line b\\tab c}", "<mm><p>a<br>b<tab>c</p></mm>" },
        { "{\\rtf1 \\line a}", "<mm><br><p>a</p></mm>" },
        { "{\\rtf1 a\\*b\\-c\\~d}", "<mm><p>a*b-c~d</p></mm>" },
        { "{\\rtf1 <b>&}", "<mm><p>&lt;b&gt;&amp;</p></mm>" },
        { "{\\rtf1 a}b}c", "<mm><p>ab}c</p></mm>" },
        { "{\\rtf1 abc", "<mm><p>abc</p></mm>" },
        { "{\\rtf1 a\\'e", "<mm><p>a</p></mm>" },
        { "{\\rtf1 a\\", "<mm><p>a</p></mm>" },
        { "{\\rtf1 \\u1071", "<mm><p>\u042f</p></mm>" },
        { "{\\rtf1 \\u-10179?\\u-8704?}", "<mm><p>\U0001F600</p></mm>" },
        { "{\\rtf1 {\\zylcode x}y}", "<mm><p>xy</p></mm>" },
        { "{\\rtf1 see http://a.b/c now}", "<mm><p>see <link>http://a.b/c</link> now</p></mm>" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.rtf.toStdString());
        EXPECT_EQ(readRtf(c.rtf), c.internal);
    }
}

TEST(RtfReader, RecognisesSmileCodesWithoutKeepingThem)
{
    CSmileConvertor smiles;
    textconvertor_test::fillSmiles(smiles);
    EXPECT_EQ(readRtf("{\\rtf1 a:)}", &smiles), "<mm><p>a<sm a=\"happy\">smile</sm></p></mm>");
}

TEST(RtfReader, ReadsBackWhatTheWriterWrote)
{
    // Backslash, braces, Cyrillic and a surrogate pair are what the writer has to escape, so they
    // show whether the reader undoes it.
    QString const internal = QString::fromUtf8("<mm><p>Я \\{x} \U0001F600</p><p>b<tab>c<br>d</p></mm>");
    StepParsingConvert<ConvertToRtfHelper> writer(internal);
    writer.convert();
    EXPECT_EQ(readRtf(writer.result()), internal);
}

TEST(RtfReader, SurvivesHostileNesting)
{
    QString const deep = QString("{").repeated(5000) + "x" + QString("}").repeated(5000);
    // The x sits 5000 groups deep and is dropped, yet the b behind the closing braces must still
    // be read, so the depth has to be counted back correctly.
    EXPECT_EQ(readRtf("{\\rtf1 a" + deep + "b}"), "<mm><p>ab</p></mm>");
    EXPECT_EQ(readRtf(QString("{").repeated(5000)), "<mm></mm>");
}

TEST(RtfReader, ReadsRtfLongerThanAnyMessageAsPlainText)
{
    QString const filler(kMaxRtfLength, 'x');
    QString const rtf = "{\\rtf1 a}";
    // Exactly kMaxRtfLength characters are still read as RTF, and the filler behind the closing
    // brace counts as text. The second input is longer by the nine characters of the RTF, so its
    // control words come out literally.
    EXPECT_EQ(readRtf(rtf + filler.left(kMaxRtfLength - rtf.size())),
        "<mm><p>a" + filler.left(kMaxRtfLength - rtf.size()) + "</p></mm>");
    EXPECT_EQ(readRtf(rtf + filler), "<mm><p>{\\rtf1 a}" + filler + "</p></mm>");
}
