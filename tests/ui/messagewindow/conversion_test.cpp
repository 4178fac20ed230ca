#include "core/kernel/fakes/fake_smiles_plugin.h"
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
        SCOPED_TRACE(entry.internal);
        EXPECT_EQ(displayHtml(QString::fromUtf8(entry.internal), nullptr, nullptr), QString::fromUtf8(entry.html));
    }
}

TEST(DisplayHtmlTest, ASmileOfTheSetUsesTheTemplateWithEscapedValues)
{
    CFakeSmileTable const table(true);
    CSmileSet set([](QString const&, QString const&) {});
    set.load(QStringLiteral(ZYL_TEST_SMILES "/test"));
    QString const html = displayHtml(
        QStringLiteral("<mm><p><sm a=\"smile\" v=\":)\">smile</sm></p></mm>"), table.smileConvertor(), &set);
    EXPECT_TRUE(html.contains(QStringLiteral("class=\"zylsmileclass\""))) << qPrintable(html);
    EXPECT_TRUE(html.contains(QStringLiteral(ZYL_TEST_SMILES "/test/001.gif"))) << qPrintable(html);
    EXPECT_TRUE(html.contains(QStringLiteral("title=\":)\""))) << qPrintable(html);
}

TEST(LinkPolicyTest, OnlyTheFourSchemesOpenAndMailLinksFillInNoMoreThanSubjectAndBody)
{
    for (char const* url : { "http://a.b", "HTTPS://a.b", "mailto:a@b.c", "ftp://a.b?attach=x",
             "mailto:a@b.c?subject=hi&body=text", "MAILTO:a@b.c?Subject=hi" }) {
        EXPECT_TRUE(isOpenableLink(QUrl(QString::fromLatin1(url)))) << url;
        EXPECT_TRUE(isOpenableAddress(QString::fromLatin1(url))) << url;
    }
    for (char const* url : { "file:///etc/passwd", "javascript:alert(1)", "data:text/html,x", "qrc:/a", "a.html", "x:y",
             "mailto:x@host?attach=~/.ssh/id_rsa", "mailto:x@host?subject=a&attach=/etc/passwd",
             "mailto:x@host?%61ttach=/etc/passwd", "mailto:x@host?cc=y@host", "mailto:?to=y@host&body=b" }) {
        EXPECT_FALSE(isOpenableLink(QUrl(QString::fromLatin1(url)))) << url;
        EXPECT_FALSE(isOpenableAddress(QString::fromLatin1(url))) << url;
    }
}

TEST(QtVersionTest, OldLibrariesGroupNothing)
{
    EXPECT_FALSE(isOldQtVersion(QStringLiteral("5.15.8")));
    EXPECT_FALSE(isOldQtVersion(QStringLiteral("4.5")));
    EXPECT_TRUE(isOldQtVersion(QStringLiteral("4.4.3")));
    EXPECT_TRUE(isOldQtVersion(QString()));
}

TEST(SpecialMessageTest, IsAReadIncomingStatusLine)
{
    CSpecialMessage const line(Ptr<IContact>(), QStringLiteral("x"));
    EXPECT_EQ(line.type(), QStringLiteral("status"));
    EXPECT_TRUE(line.isIncoming());
    EXPECT_FALSE(line.isOutgoing());
    EXPECT_TRUE(line.isReaded());
    EXPECT_FALSE(line.from());
    EXPECT_EQ(line.createdDate(), line.deliveredDate());
}

} // namespace
