// Telling a stored contact list's format by its marker or its old layout.
#include "core/kernel/accountsplugin/tree.h"
#include "formatmarker.h"

#include <weftline/serialize/xml.h>

#include <gtest/gtest.h>

using namespace NAccountsPlugins;

namespace {

// An empty text is let through and gives an empty document, which the table of formats needs.
// Other text that does not parse is reported with its content.
QDomDocument parsed(QString const& a_text)
{
    QDomDocument document;
    EXPECT_TRUE(a_text.isEmpty() || document.setContent(a_text)) << a_text.toStdString();
    return document;
}

TEST(FormatMarker, AMarkedTreeIsPlainAndUnmarkedIsAsBefore)
{
    NSerialize::CNodePtr const root = node("zyl_account", { "accounts", "groups=g" });
    QString const plain = NSerialize::toXml(root).toString(1);
    // A second document of the same tree, since the marker functions change theirs in place while
    // plain has to stay the reference.
    QDomDocument document = NSerialize::toXml(root);
    addFormatTag(document);
    // The marker has to be the last child of the root, right before its closing tag.
    EXPECT_TRUE(document.toString(1).contains("<cl_format>p_xml</cl_format>\n</zyl_account>"));
    EXPECT_EQ(detectFormat(document), plainFormat);
    removeFormatTag(document);
    EXPECT_EQ(document.toString(1), plain);
}

TEST(FormatMarker, FormatsOfDocuments)
{
    struct Case
    {
        char const* text;
        ContactListFormat format;
    };
    // Only a direct child of the root marks a list, and its text has to match exactly: a blank,
    // capitals or no text make it another marked format. With p_xml followed by v2 the list is
    // plain. Without a marker, an xml root with zyl_account alone or only comments is old; a
    // further element, another name or a deeper marker leaves it unrecognised.
    Case const cases[] = {
        { "<zyl_account><cl_format>p_xml</cl_format></zyl_account>", plainFormat },
        { "<xml><zyl_account/><cl_format>p_xml</cl_format></xml>", plainFormat },
        { "<zyl_account><cl_format>p_xml</cl_format><cl_format>v2</cl_format></zyl_account>", plainFormat },
        { "<zyl_account><cl_format> p_xml</cl_format></zyl_account>", otherMarkedFormat },
        { "<zyl_account><cl_format>P_XML</cl_format></zyl_account>", otherMarkedFormat },
        { "<zyl_account><cl_format></cl_format></zyl_account>", otherMarkedFormat },
        { "<xml>\n <!-- old -->\n <zyl_account><accounts/></zyl_account>\n</xml>", oldFormat },
        { "<xml> <!-- nothing --> </xml>", oldFormat },
        { "<xml><zyl_account/><other/></xml>", unrecognisedFormat },
        { "<xml><zyl_accounts/></xml>", unrecognisedFormat },
        { "<XML><zyl_account/></XML>", unrecognisedFormat },
        { "<zyl_account><groups><cl_format>p_xml</cl_format></groups></zyl_account>", unrecognisedFormat },
        { "", unrecognisedFormat },
    };
    for (Case const& c : cases) {
        EXPECT_EQ(detectFormat(parsed(c.text)), c.format) << c.text;
        // A plain list read by the stream is told by its tree alike.
        NSerialize::CNodePtr const tree = NSerialize::fromXml(parsed(c.text));
        // The tree check covers only lists rooted in zyl_account; the ones wrapped in xml are told
        // by the document alone.
        if (tree->tag() != QLatin1String("zyl_account"))
            continue;
        EXPECT_EQ(takeFormatTag(*tree), c.format) << c.text;
        // Taking the format also removes the marker, both of them in the case with two.
        EXPECT_FALSE(tree->value(QStringLiteral("cl_format"))) << c.text;
    }
}

TEST(FormatMarker, RemovalTakesEveryDirectMarkerAndNoDeeperOne)
{
    QDomDocument twice = parsed("<zyl_account><groups><cl_format>p_xml</cl_format></groups></zyl_account>");
    addFormatTag(twice);
    addFormatTag(twice);
    // The search goes to any depth: one marker inside groups and the two just added make 3.
    EXPECT_EQ(twice.documentElement().elementsByTagName("cl_format").size(), 3);
    removeFormatTag(twice);
    // An indent of -1 adds no white space, so the text can be compared whole. The marker inside
    // groups has to survive.
    EXPECT_EQ(twice.toString(-1), "<zyl_account><groups><cl_format>p_xml</cl_format></groups></zyl_account>");

    QDomDocument empty;
    // Without a root there is nowhere to put a marker: neither call may fail or create an element.
    addFormatTag(empty);
    removeFormatTag(empty);
    EXPECT_TRUE(empty.isNull() || empty.documentElement().isNull());
}

} // namespace
