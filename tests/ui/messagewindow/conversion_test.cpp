/*
 * Turns sample inputs into expected text for the conversions behind a message page: internal
 * markup to html, html cut to a length, links filtered before opening. Two small checks follow,
 * for a version test and a status line. No window is opened and the tests share no state, so they
 * may run in any order. The tables hold input beside output; a new rule is covered by adding a
 * row.
 */
#include "core/kernel/fakes/fake_smiles_plugin.h"
#include "cutdisplayhtml.h"
#include "displayhtml.h"
#include "linkpolicy.h"
#include "qtversion.h"
#include "smile_set.h"
#include "specialmessage.h"

#include <QUrl>

#include <gtest/gtest.h>

namespace {

struct DisplayCase
{
    char const* internal;
    char const* html;
};

// Both the smile table and the set are null here, so a smile falls back to its name between stars.
// Blanks depend on where they stand: outside code a tab becomes one space and double spaces stay,
// while inside code a tab becomes four non-breaking spaces and a space becomes one. Text without
// the outer mm element gives an empty result.
TEST(DisplayHtmlTest, WritesTheInternalFormatForThePage)
{
    DisplayCase const cases[] = {
        { "<mm><p>a  b</p><p>c</p></mm>", "a  b<br>c" },
        { "<mm><p>a<tab>b</p></mm>", "a b" },
        { "<mm><p><code>x<tab>y z</code></p></mm>", "<code>x&nbsp;&nbsp;&nbsp;&nbsp;y&nbsp;z</code>" },
        { "<mm><p><link>WWW.example.org</link></p></mm>", "<a href=\"http://WWW.example.org\">WWW.example.org</a>" },
        { "<mm><p><link>ftp://example.org/a</link></p></mm>",
            "<a href=\"ftp://example.org/a\">ftp://example.org/a</a>" },
        { "<mm><p><link>http://a.b/?x=1&amp;y=2</link></p></mm>",
            "<a href=\"http://a.b/?x=1&amp;y=2\">http://a.b/?x=1&amp;y=2</a>" },
        { "<mm><p><link>javascript:alert(1)</link></p></mm>", "javascript:alert(1)" },
        { "<mm><p><sm a=\"smile\" v=\":)\">smile</sm></p></mm>", "<span title=\"smile\">*smile*</span>" },
        { "plain", "" },
    };
    for (DisplayCase const& entry : cases) {
        // The trace puts the input into a failure message, since the rows share one assertion
        // line.
        SCOPED_TRACE(entry.internal);
        EXPECT_EQ(displayHtml(QString::fromUtf8(entry.internal), nullptr, nullptr), QString::fromUtf8(entry.html));
    }
}

TEST(DisplayHtmlTest, ASmileOfTheSetUsesTheTemplateWithEscapedValues)
{
    CFakeSmileTable const table(true);
    CSmileSet set([](QString const&, QString const&) {});
    set.load(QStringLiteral(ZYL_TEST_SMILES "/test"));
    // With both a table and a loaded set the same smile becomes an image, and its title is the
    // typed code, not the name that the fallback shows.
    QString const html = displayHtml(
        QStringLiteral("<mm><p><sm a=\"smile\" v=\":)\">smile</sm></p></mm>"), table.smileConvertor(), &set);
    EXPECT_TRUE(html.contains(QStringLiteral("class=\"zylsmileclass\""))) << qPrintable(html);
    EXPECT_TRUE(html.contains(QStringLiteral(ZYL_TEST_SMILES "/test/001.gif"))) << qPrintable(html);
    EXPECT_TRUE(html.contains(QStringLiteral("title=\":)\""))) << qPrintable(html);
}

// Each smile shown is two elements of the page: one message of 30,000
// smiles put 60,000 there.
TEST(DisplayHtmlTest, SmilesPastTheBoundStayTheirCodes)
{
    CFakeSmileTable const table(true);
    CSmileSet set([](QString const&, QString const&) {});
    set.load(QStringLiteral(ZYL_TEST_SMILES "/test"));
    QString internal = QStringLiteral("<mm><p>");
    // 150 smiles exceed the bound of 100: the first 100 become images and the remaining 50 must
    // stand at the end as plain codes, so none is lost.
    for (int i = 0; i < 150; ++i)
        internal += QStringLiteral("<sm a=\"smile\" v=\":-)\">smile</sm>");
    QString const html = displayHtml(internal + QStringLiteral("</p></mm>"), table.smileConvertor(), &set);
    EXPECT_EQ(html.count(QStringLiteral("<img ")), 100);
    EXPECT_TRUE(html.endsWith(QString(QStringLiteral(":-)")).repeated(50))) << qPrintable(html.right(200));
}

TEST(CutDisplayHtmlTest, CutsOutsideTagsEntitiesAndPairsAndClosesWhatIsOpen)
{
    struct Case
    {
        char const* html;
        int characters;
        char const* cut;
    };
    // The number counts html characters, tags included. In the link row the opening tag takes 19,
    // so 21 leaves two letters of the text. A cut inside a tag or entity moves back to its start.
    // Closing tags are added afterwards, innermost first, so the result may be longer than the
    // number.
    Case const cases[] = {
        { "abcdef", 6, "abcdef" },
        { "abcdef", 4, "abcd" },
        { "ab<br>cd", 4, "ab" },
        { "ab<br>cd", 7, "ab<br>c" },
        { "a&amp;b", 4, "a" },
        { "<code>a b</code>c", 8, "<code>a </code>" },
        { "<a href=\"http://x\">link</a>", 21, "<a href=\"http://x\">li</a>" },
        { "<span title=\"s\">x</span><img src=\"f\" class=\"z\">y", 40, "<span title=\"s\">x</span>" },
        { "<code><span title=\"s\">xy", 23, "<code><span title=\"s\">x</span></code>" },
    };
    for (Case const& entry : cases) {
        SCOPED_TRACE(entry.html);
        EXPECT_EQ(cutDisplayHtml(QString::fromUtf8(entry.html), entry.characters), QString::fromUtf8(entry.cut));
    }
    // The emoji takes two UTF-16 units, so a cut at 2 would split it; the whole character goes
    // instead.
    QString const pair = QStringLiteral("a\U0001F600");
    EXPECT_EQ(cutDisplayHtml(pair, 2), QStringLiteral("a"));
}

TEST(LinkPolicyTest, OnlyTheFourSchemesOpenAndMailLinksKeepNoMoreThanTheirAddressSubjectAndBody)
{
    struct Case
    {
        char const* link;
        char const* opened;
    };
    // Schemes are compared without regard to case and come out in lower case. Query filtering
    // applies to mail links alone: the ftp row keeps its attach key. A mail link without an
    // address before the query is refused, even if the query names one.
    for (Case const& c : { Case { "http://a.b", "http://a.b" }, Case { "HTTPS://a.b", "https://a.b" },
             Case { "ftp://a.b?attach=x", "ftp://a.b?attach=x" }, Case { "mailto:a@b.c", "mailto:a@b.c" },
             Case { "mailto:a@b.c?subject=hi&body=text", "mailto:a@b.c?subject=hi&body=text" },
             Case { "MAILTO:a@b.c?Subject=hi", "mailto:a@b.c?subject=hi" },
             Case { "mailto:x@host?attach=~/.ssh/id_rsa", "mailto:x@host" },
             Case { "mailto:x@host?subject=a&attach=/etc/passwd&body=b", "mailto:x@host?subject=a&body=b" },
             Case { "mailto:x@host?%61ttach=/etc/passwd", "mailto:x@host" },
             Case { "mailto:x@host?cc=y@host&bcc=z@host", "mailto:x@host" }, Case { "mailto:?to=y@host&body=b", "" },
             Case { "file:///etc/passwd", "" }, Case { "javascript:alert(1)", "" }, Case { "data:text/html,x", "" },
             Case { "qrc:/a", "" }, Case { "a.html", "" }, Case { "x:y", "" } }) {
        QString const link = QString::fromLatin1(c.link);
        EXPECT_EQ(QString::fromLatin1(c.opened), openableLink(QUrl(link)).toString()) << c.link;
        // Both functions must agree: a link is openable exactly when its expected text has a first
        // character.
        EXPECT_EQ(*c.opened != 0, isOpenableAddress(link)) << c.link;
    }
}

TEST(QtVersionTest, OldLibrariesGroupNothing)
{
    EXPECT_FALSE(isOldQtVersion(QStringLiteral("5.15.8")));
    EXPECT_FALSE(isOldQtVersion(QStringLiteral("4.5")));
    EXPECT_TRUE(isOldQtVersion(QStringLiteral("4.4.3")));
    // A null version string counts as old, like those before 4.5.
    EXPECT_TRUE(isOldQtVersion(QString()));
}

TEST(SpecialMessageTest, IsAReadIncomingStatusLine)
{
    // The line is built on a null contact, which is why from() must be null too.
    CSpecialMessage const line(Ptr<IContact>(), QStringLiteral("x"));
    EXPECT_EQ(line.type(), QStringLiteral("status"));
    EXPECT_TRUE(line.isIncoming());
    EXPECT_FALSE(line.isOutgoing());
    EXPECT_TRUE(line.isReaded());
    EXPECT_FALSE(line.from());
    EXPECT_EQ(line.createdDate(), line.deliveredDate());
}

} // namespace
