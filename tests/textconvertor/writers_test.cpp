/*
 * Writes internal markup as plain text, RTF and HTML and compares the exact output. A Case puts
 * one internal string beside its three expected forms, and check runs the three writers over it
 * with the same smile convertor. Separate tests cover the RTF number escapes and how the HTML
 * writer treats foreign markup that arrives inside a message.
 */
#include "fakes/smile_fixture.h"
#include "rtf_writer.h"
#include "support/qt_printers.h"
#include <zyl/textconvertor/writers.h>

#include <gtest/gtest.h>

using namespace textconvertor;

namespace {

struct Case
{
    QString internal;
    QString plain;
    QString rtf;
    QString html;
};

class WritersTest : public testing::Test
{
protected:
    void SetUp() override { textconvertor_test::fillSmiles(m_smiles); }

    // The trace names the internal string, since a failure reported in here would not tell which
    // table row it came from.
    void check(Case const& a_case, CSmileConvertor const* a_smiles)
    {
        SCOPED_TRACE(a_case.internal.toStdString());
        EXPECT_EQ(internalToPlain(a_case.internal, a_smiles), a_case.plain);
        EXPECT_EQ(internalToRtf(a_case.internal, a_smiles), a_case.rtf);
        EXPECT_EQ(internalToHtml(a_case.internal, a_smiles), a_case.html);
    }

    CSmileConvertor m_smiles;
};

} // namespace

TEST_F(WritersTest, WriteParagraphsBreaksCodeAndLinks)
{
    // Plain text and RTF put a space between a link and adjoining text, but not where a space or
    // tab is already there; HTML needs none. A tab in HTML is one space, or four non-breaking ones
    // inside code. Without the outer <mm>, as in the last row, the HTML is empty while the other
    // two still write the text.
    Case const cases[] = {
        { "<mm></mm>", "", "{\\rtf1 }", "<HTML><BODY></BODY></HTML>" },
        { "<mm><p>a<link>http://x</link>b</p><p>c</p></mm>", "a http://x b\nc", "{\\rtf1 a http://x b\\par c}",
            "<HTML><BODY>a<a href=\"http://x\">http://x</a>b<br>c</BODY></HTML>" },
        { "<mm><p>a <link>http://x</link> b<br>c<tab>d</p></mm>", "a http://x b\nc\td",
            "{\\rtf1 a http://x b\\line c\\tab d}",
            "<HTML><BODY>a <a href=\"http://x\">http://x</a> b<br>c d</BODY></HTML>" },
        { "<mm><p>\u042f\\{</p><p><code>x</code></p></mm>", "\u042f\\{\n{{{x}}}",
            "{\\rtf1 \\u1071?\\\\\\{\\par {\\zylcode x}}",
            "<HTML><BODY>\u042f\\{<br>{{{<code>x</code>}}}</BODY></HTML>" },
        { "<mm><p>a b</p><p><code>x<tab>y</code></p></mm>", "a b\n{{{x\ty}}}", "{\\rtf1 a b\\par {\\zylcode x\\tab y}}",
            "<HTML><BODY>a b<br>{{{<code>x&nbsp;&nbsp;&nbsp;&nbsp;y</code>}}}</BODY></HTML>" },
        { "<mm><p>&lt;a&amp;&gt;</p></mm>", "<a&>", "{\\rtf1 <a&>}", "<HTML><BODY>&lt;a&amp;&gt;</BODY></HTML>" },
        { "<mm><p><link>http://x</link><tab>y <link>http://z</link></p></mm>", "http://x\ty http://z",
            "{\\rtf1 http://x\\tab y http://z}",
            "<HTML><BODY><a href=\"http://x\">http://x</a> y <a href=\"http://z\">http://z</a></BODY></HTML>" },
        { "<p>x</p>", "x", "{\\rtf1 x}", "" },
    };
    for (auto const& c : cases)
        check(c, &m_smiles);
}

TEST_F(WritersTest, WriteSmilesAsTheirDecodedCodes)
{
    // The v attribute is decoded first, so "&lt;3" becomes "<3" in plain text and is escaped again
    // for HTML. Without v the main code is used: grin:big gives ":D+", and an unknown name is put
    // between asterisks.
    Case const cases[] = {
        { "<mm><p>a<sm a=\"happy\" v=\"&lt;3\">smile</sm></p></mm>", "a<3", "{\\rtf1 a<3}",
            "<HTML><BODY>a&lt;3</BODY></HTML>" },
        { "<mm><p><sm>smile</sm><sm>grin:big</sm><sm>nosuch</sm></p></mm>", ":):D+*nosuch*", "{\\rtf1 :):D+*nosuch*}",
            "<HTML><BODY>:):D+*nosuch*</BODY></HTML>" },
    };
    for (auto const& c : cases)
        check(c, &m_smiles);
    // Without a convertor the v attribute does not help either: the name between asterisks is
    // written although v holds ":)".
    check({ "<mm><p><sm v=\":)\">smile</sm></p></mm>", "*smile*", "{\\rtf1 *smile*}",
              "<HTML><BODY>*smile*</BODY></HTML>" },
        nullptr);
}

TEST_F(WritersTest, RtfWritesHighCodePointsAsSigned16BitValues)
{
    // RTF takes the number as signed 16 bits, so units from 0x8000 up turn negative: 0xFFFD is
    // 65533 - 65536 = -3. The emoji becomes two escapes, one per surrogate. The zero character is
    // appended separately because a C literal would end at it.
    EXPECT_EQ(rtfEscaped(QString::fromUtf8("\u00e9\uFFFD\U0001F600") + QChar(0)),
        QString::fromUtf8("\u00e9\\u-3?\\u-10179?\\u-8704?\\u0?"));
}

TEST_F(WritersTest, HtmlLetsNoPeerMarkupThrough)
{
    struct HtmlCase
    {
        QString internal;
        QString html;
    };
    // Unknown tags go but their inner text stays, so "alert(1)" survives as harmless-looking words
    // outside any element. An address with a quote or a javascript scheme is written as text, not
    // as an anchor. An unfinished "<y" is text, and the closing tags are absent because the input
    // never closed its elements.
    HtmlCase const cases[] = {
        { "<mm><p>a<img src=x onerror=alert(1)>b</p></mm>", "<HTML><BODY>ab</BODY></HTML>" },
        { "<mm><p>a</sm><script>alert(1)</script></p></mm>", "<HTML><BODY>aalert(1)</BODY></HTML>" },
        { "<mm><p><link>http://x\" onclick=\"alert(1)</link></p></mm>",
            "<HTML><BODY>http://x&quot; onclick=&quot;alert(1)</BODY></HTML>" },
        { "<mm><p><link>javascript:alert(1)</link></p></mm>", "<HTML><BODY>javascript:alert(1)</BODY></HTML>" },
        { "<mm><p><link>http://a/?b=1&c=2</link></p></mm>",
            "<HTML><BODY><a href=\"http://a/?b=1&amp;c=2\">http://a/?b=1&amp;c=2</a></BODY></HTML>" },
        { "<mm><p><sm v=\"<script\">x</sm></p></mm>", "<HTML><BODY>&lt;script</BODY></HTML>" },
        { "<mm><p>a\"b>c</p></mm>", "<HTML><BODY>a&quot;b&gt;c</BODY></HTML>" },
        { "<mm><p>x<y", "<HTML><BODY>x&lt;y" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.internal.toStdString());
        QString const written = internalToHtml(c.internal, &m_smiles);
        EXPECT_EQ(written, c.html);
        // These two checks do not depend on the table, so a wrongly edited expectation cannot let
        // such a tag pass.
        EXPECT_FALSE(written.contains("<script")) << written.toStdString();
        EXPECT_FALSE(written.contains("<img")) << written.toStdString();
    }
}
