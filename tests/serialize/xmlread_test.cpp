// An element read from a stream gives the tree that the whole document's
// DOM gives.
#include <weftline/serialize/xml.h>
#include <weftline/serialize/xmlread.h>

#include <QDomDocument>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

using NSerialize::CNodePtr;

namespace {

// Walks both trees in step. An ASSERT leaves just the current call, so after a difference in one
// child its siblings are still compared.
void expectStreamedAsParsed(CNodePtr const& a_left, CNodePtr const& a_right)
{
    ASSERT_NE(a_left, nullptr);
    ASSERT_NE(a_right, nullptr);
    EXPECT_EQ(a_left->tag(), a_right->tag());
    EXPECT_EQ(a_left->text(), a_right->text()) << a_left->tag().toStdString();
    // QString compares a null and an empty string as equal, so the line above can't tell them
    // apart.
    EXPECT_EQ(a_left->text().isNull(), a_right->text().isNull()) << a_left->tag().toStdString();
    // The loop reads both sides by the same index, so the sizes must agree before it starts.
    ASSERT_EQ(a_left->size(), a_right->size()) << a_left->tag().toStdString();
    for (int index = 0; index < a_left->size(); ++index)
        expectStreamedAsParsed(a_left->at(index), a_right->at(index));
}

// Gives null both for a text without a start element and for an element that could not be read.
CNodePtr streamed(QByteArray const& a_text)
{
    QXmlStreamReader reader(a_text);
    return reader.readNextStartElement() ? NSerialize::readElement(reader) : nullptr;
}

TEST(XmlReadTest, AnElementReadsAsTheDocumentsTreeDoes)
{
    char const* const texts[] = {
        "<a/>",
        "<a>  </a>",
        "<a>\n <b> x &amp; y </b>\n <c/>\n</a>",
        "<a>x&amp; &amp;y&#32;&lt;</a>",
        "<a><S><![CDATA[]]></S><S><![CDATA[ ]]></S><S/></a>",
        "<a>one<b/>two</a>",
        "<a> <!-- note --> <b>\t</b></a>",
        "<a>Ё😀 &#xd;\thij</a>",
        "<a>&#xd;<b>\xc2\xa0</b> &#xa0; <c>&#xd;</c></a>",
        "<a>\n <b/>\n</a>",
        "<a>\n\t<b/></a>",
        "<a> <b/>x</a>",
        "<a> <b/><!-- note -->\t<c/></a>",
        "<a>\n<![CDATA[]]><b/></a>",
    };
    for (char const* const text : texts) {
        SCOPED_TRACE(text);
        QDomDocument document;
        ASSERT_TRUE(NSerialize::setTreeContent(document, QByteArray(text)));
        expectStreamedAsParsed(streamed(text), NSerialize::fromXml(document));
    }
}

// The DOM parser takes control characters, the stream reader does not.
TEST(XmlReadTest, ABrokenOrTooDeepElementIsNoTree)
{
    QByteArray const deep = QByteArray("<a>").repeated(NSerialize::kMaxXmlDepth + 1);
    for (QByteArray const& text :
        { QByteArray("<a><b>x</b>"), QByteArray("<a><b></a>"), QByteArray("<a>\x01</a>"), deep }) {
        // Cut to 40 characters, since the deep text repeats its tag more than kMaxXmlDepth times.
        SCOPED_TRACE(text.left(40).toStdString());
        QXmlStreamReader reader(text);
        ASSERT_TRUE(reader.readNextStartElement());
        EXPECT_EQ(NSerialize::readElement(reader), nullptr);
        EXPECT_TRUE(reader.hasError());
    }
    // The limit itself is still allowed: kMaxXmlDepth nested elements give a tree, one more does
    // not.
    QByteArray const withinLimit
        = QByteArray("<a>").repeated(NSerialize::kMaxXmlDepth) + QByteArray("</a>").repeated(NSerialize::kMaxXmlDepth);
    EXPECT_NE(streamed(withinLimit), nullptr);
}

// The reader's work on a start tag grows with its attributes: each counts
// toward a step's tokens, so that a step of a few tokens ends after such a
// tag.
TEST(XmlReadTest, AStartTagsAttributesCountTowardAStep)
{
    QXmlStreamReader reader(QByteArray("<r><a x0='1' x1='1' x2='1' x3='1' x4='1' x5='1'/><b/><c/></r>"));
    ASSERT_TRUE(reader.readNextStartElement());
    NSerialize::CElementRead read(reader);
    // Starts at 1 because the step that returns true ends the loop without being counted in it.
    int steps = 1;
    while (!read.step(5))
        ++steps;
    // The reader already stands on r. The first step ends after the start of a, whose six
    // attributes exceed five; the second takes the end of a and the start and end of b and c; the
    // third takes the end of r.
    EXPECT_EQ(steps, 3) << "the tag of six, five tokens, the end";
    ASSERT_NE(read.result(), nullptr);
    EXPECT_EQ(read.result()->size(), 3);
}

} // namespace
