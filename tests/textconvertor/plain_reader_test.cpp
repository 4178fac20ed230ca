/*
 * Reads plain text into the internal markup and compares the complete output string. Tables of
 * Case pairs go through readPlain, which yields a whole document in <mm>, while fragment drives
 * ParsePlaintText directly and yields bare content without <mm> or <p>. The smile convertor is
 * optional: it is filled by the shared fixture where codes should become <sm> elements and left
 * null elsewhere.
 */
#include "fakes/smile_fixture.h"
#include "plain_parser.h"
#include "support/qt_printers.h"
#include <zyl/textconvertor/readers.h>

#include <gtest/gtest.h>

using namespace textconvertor;

namespace {

QString readPlain(QString const& a_plain, CSmileConvertor const* a_smiles = nullptr)
{
    return plainToInternal(a_plain, a_smiles);
}

// The result is held in the reader, so simpleParse has to run before result() is asked. With
// a_keepCodes false the <sm> element loses its v attribute, the code as typed.
QString fragment(QString const& a_plain, CSmileConvertor const* a_smiles, bool a_keepCodes)
{
    ParsePlaintText reader(a_smiles, a_plain);
    reader.simpleParse(a_keepCodes);
    return reader.result();
}

struct Case
{
    QString plain;
    QString internal;
};

} // namespace

TEST(PlainReader, BuildsOneParagraphWithBreaksCodeAndEscapes)
{
    // Line breaks at the end vanish, but leading ones become <br> once text follows. A code block
    // closes at the last three braces of a run: in "{{{a}}}}" four braces follow the a, so one
    // stays in the code. An unclosed "{{{" still opens code if something comes after it; at the
    // very end of the text it remains plain braces.
    Case const cases[] = {
        { "", "<mm></mm>" },
        { "\n\n", "<mm></mm>" },
        { "a\nb", "<mm><p>a<br>b</p></mm>" },
        { "\n\na\n\n", "<mm><p><br><br>a</p></mm>" },
        { "a\r\u2028b\uFFFCc", "<mm><p>a\r<br>b<br>c</p></mm>" },
        { "x\t<y>\u00A0", "<mm><p>x<tab>&lt;y&gt; </p></mm>" },
        { "a\uFEFFb&\"", "<mm><p>ab&amp;&quot;</p></mm>" },
        { "{{{a}}}}", "<mm><p><code>a}</code></p></mm>" },
        { "{{{a}}}}}b", "<mm><p><code>a}}</code>b</p></mm>" },
        { "{{{a", "<mm><p><code>a</code></p></mm>" },
        { "x{{{", "<mm><p>x{{{</p></mm>" },
        { "{{{", "<mm><p>{{{</p></mm>" },
        { "{{{\na}}}", "<mm><p><code><br>a</code></p></mm>" },
        { "a}}}", "<mm><p>a}}}</p></mm>" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.plain.toStdString());
        EXPECT_EQ(readPlain(c.plain), c.internal);
    }
}

TEST(PlainReader, RecognisesLinks)
{
    // Prefixes match in lower case and also in the middle of a word, hence the link inside
    // "xwww.a.b". The address ends at the first character outside its ASCII set, such as a
    // Cyrillic letter or a quote.
    Case const cases[] = {
        { "see http://a.b/c?d=1 now", "<mm><p>see <link>http://a.b/c?d=1</link> now</p></mm>" },
        { "http://www.x.ru", "<mm><p><link>http://www.x.ru</link></p></mm>" },
        { "xwww.a.b", "<mm><p>x<link>www.a.b</link></p></mm>" },
        { "HTTP://a.b", "<mm><p>HTTP://a.b</p></mm>" },
        { "http://a.b/\u0436", "<mm><p><link>http://a.b/</link>\u0436</p></mm>" },
        { "http://a\"<b>", "<mm><p><link>http://a</link>&quot;&lt;b&gt;</p></mm>" },
        { "{{{http://a.b}}}", "<mm><p><code>http://a.b</code></p></mm>" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.plain.toStdString());
        EXPECT_EQ(readPlain(c.plain), c.internal);
    }
}

TEST(PlainReader, RecognisesSmilesOutsideCodeOnly)
{
    CSmileConvertor smiles;
    textconvertor_test::fillSmiles(smiles);
    // The pattern for grin takes as little as it can, so ":DDD" gives ":D" and leaves "DD" as
    // text. In the last case ":)" belongs to the address, because both characters are allowed in a
    // link.
    Case const cases[] = {
        { "a:)", "<mm><p>a<sm a=\"happy\" v=\":)\">smile</sm></p></mm>" },
        { "x:DDD", "<mm><p>x<sm v=\":D\">grin</sm>DD</p></mm>" },
        { "{{{:)}}}", "<mm><p><code>:)</code></p></mm>" },
        { "http://a.b:)", "<mm><p><link>http://a.b:)</link></p></mm>" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.plain.toStdString());
        EXPECT_EQ(readPlain(c.plain, &smiles), c.internal);
    }
}

TEST(PlainReader, FragmentsKeepBracesAndRecogniseEverywhere)
{
    CSmileConvertor smiles;
    textconvertor_test::fillSmiles(smiles);
    // Unlike a full parse, a fragment does not treat the braces as code: they stay as text and the
    // smile between them is still recognised.
    EXPECT_EQ(fragment("{{{a:)\n}}}", &smiles, false), "{{{a<sm a=\"happy\">smile</sm><br>}}}");
    EXPECT_EQ(fragment("a:)\tb", &smiles, true), "a<sm a=\"happy\" v=\":)\">smile</sm><tab>b");
    EXPECT_EQ(fragment("", nullptr, true), "");
}

TEST(PlainReader, CanRunTwiceOnTheSameSource)
{
    // The second parse has to start its output afresh, or the document would appear twice in the
    // result.
    ParsePlaintText reader(nullptr, "a\nb");
    reader.parse();
    reader.parse();
    EXPECT_EQ(reader.result(), "<mm><p>a<br>b</p></mm>");
}
