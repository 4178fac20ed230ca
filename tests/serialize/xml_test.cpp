/*
 * Checks how a node tree becomes a DOM document and back, and how XML text is loaded into a
 * document before that. The first tests pair toXml with fromXml, often through text, to fix where
 * a node's text goes, what is ignored and how null and empty texts stay apart. The later ones load
 * text with setBoundedContent or setTreeContent, from bytes and from strings, and check the
 * nesting limit, control characters, encodings, cut input and texts made of blanks. Most trees are
 * compared through fromXml, so a failure there can show up in tests aimed at the loaders.
 */
#include <weftline/serialize/xml.h>

#include "support/assertion.h"
#include <weftline/serialize/flattree.h>
#include <weftline/serialize/variant.h>
#include <weftline/serialize/xmlstream.h>

#include <QDomDocument>
#include <QTextCodec>

#include <gtest/gtest.h>

using NSerialize::CNode;
using NSerialize::CNodePtr;
using NSerialize::fromXml;
using NSerialize::toXml;

namespace {

QDomDocument parse(QString const& a_text)
{
    QDomDocument document;
    QString error;
    // EXPECT and not ASSERT, because ASSERT needs a function that returns void. After a failure
    // the document is still returned and the caller's own checks run on it.
    EXPECT_TRUE(document.setContent(a_text, &error)) << error.toStdString();
    return document;
}

// Through text, as a caller stores a tree.
CNodePtr throughText(CNodePtr const& a_root)
{
    // An indent of -1 writes no whitespace between elements, so the text parsed holds nothing that
    // the tree did not.
    return fromXml(parse(toXml(a_root).toString(-1)));
}

// Walks both trees in step, children in order. Texts are compared with ==, which takes null and
// empty as equal, so tests that care about the difference check isNull() themselves.
void expectSameTree(CNodePtr const& a_left, CNodePtr const& a_right)
{
    ASSERT_NE(a_left, nullptr);
    ASSERT_NE(a_right, nullptr);
    EXPECT_EQ(a_left->tag(), a_right->tag());
    EXPECT_EQ(a_left->text(), a_right->text());
    // The loop below indexes both nodes by the left one's size, so unequal sizes must stop here.
    // ASSERT leaves only this call; the callers further up go on with the next child.
    ASSERT_EQ(a_left->size(), a_right->size()) << a_left->tag().toStdString();
    for (int index = 0; index < a_left->size(); ++index)
        expectSameTree(a_left->at(index), a_right->at(index));
}

} // namespace

TEST(SerializeXml, NullRootGivesEmptyDocument)
{
    QDomDocument const document = toXml(CNodePtr());
    EXPECT_FALSE(document.hasChildNodes());
}

TEST(SerializeXml, EmptyDocumentReadsAsNodeWithoutTag)
{
    // A document with no nodes at all is accepted and gives a node with an empty tag. The next
    // test shows the other case, a document that has a node but no element, which is an assertion
    // failure.
    CNodePtr result = fromXml(QDomDocument());
    ASSERT_NE(result, nullptr);
    EXPECT_TRUE(result->tag().isEmpty());
    EXPECT_EQ(result->size(), 0);
}

TEST(SerializeXml, DocumentWithoutElementFailsTheTagAssertion)
{
    QDomDocument document;
    document.appendChild(document.createComment("only a comment"));
    // Looks for the quoted source text of the failed condition, so rewording that condition means
    // changing this string as well.
    EXPECT_NE(failedAssertion([&document] { fromXml(document); }).find("\"!m_tag.isEmpty()\""), std::string::npos);
}

TEST(SerializeXml, ValueNodeIsElementWithOneTextChild)
{
    QDomDocument const document = toXml(std::make_shared<CNode>("S", "abc"));
    EXPECT_EQ(document.toString(-1), "<S>abc</S>");
    CNodePtr back = fromXml(document);
    EXPECT_EQ(back->tag(), "S");
    EXPECT_EQ(back->text(), "abc");
    EXPECT_EQ(back->size(), 0);
}

TEST(SerializeXml, NoDeclarationAttributesOrNamespaces)
{
    auto root = std::make_shared<CNode>("I", "42");
    QString const text = toXml(root).toString(-1);
    EXPECT_EQ(text, "<I>42</I>");
}

TEST(SerializeXml, EmptyTextWithChildrenWritesNoTextChild)
{
    // The text is empty but not null. With children present it leaves no trace in the DOM, so the
    // element has two child nodes and not three.
    auto root = std::make_shared<CNode>("root", "");
    root->append("a", "1");
    root->append("b", "2");
    QDomElement const element = toXml(root).documentElement();
    ASSERT_EQ(element.childNodes().count(), 2);
    EXPECT_TRUE(element.firstChild().isElement());
    EXPECT_TRUE(element.lastChild().isElement());
}

TEST(SerializeXml, TextComesBeforeChildrenAndReadsBack)
{
    auto root = std::make_shared<CNode>("root", "body");
    root->append("a", "1");
    // A null text between two filled ones, under tags of which "a" occurs twice: the round trip
    // must keep the order and both children of the same tag.
    root->append("b", QString());
    root->append("a", "3");
    QDomElement const element = toXml(root).documentElement();
    EXPECT_TRUE(element.firstChild().isText());
    EXPECT_EQ(element.firstChild().toText().data(), "body");
    expectSameTree(throughText(root), root);
}

TEST(SerializeXml, TextSplitAroundChildReadsAsOneText)
{
    // The pieces on both sides of a child are joined, "left" and "right" to "leftright". Where the
    // child stood between them is not kept.
    CNodePtr back = fromXml(parse("<root>left<c>x</c>right</root>"));
    EXPECT_EQ(back->text(), "leftright");
    ASSERT_EQ(back->size(), 1);
    EXPECT_EQ(back->at(0)->tag(), "c");
    EXPECT_EQ(back->at(0)->text(), "x");
}

TEST(SerializeXml, CDataIsTextAndCommentsAreSkipped)
{
    // The "<" inside the CDATA section is plain text, and the comment between the two pieces
    // neither adds text nor splits it.
    CNodePtr back = fromXml(parse("<root><![CDATA[a<b]]><!--note-->c</root>"));
    EXPECT_EQ(back->text(), "a<bc");
    EXPECT_EQ(back->size(), 0);
}

TEST(SerializeXml, AttributesAreIgnored)
{
    CNodePtr back = fromXml(parse("<root id=\"7\"><S kind=\"x\">v</S></root>"));
    // Dropping the attribute must not leave an empty text behind: an element without text reads as
    // null.
    EXPECT_TRUE(back->text().isNull());
    ASSERT_EQ(back->size(), 1);
    EXPECT_EQ(back->at(0)->text(), "v");
}

TEST(SerializeXml, ElementWithoutContentReadsNullText)
{
    CNodePtr back = fromXml(parse("<root><B/></root>"));
    ASSERT_EQ(back->size(), 1);
    EXPECT_TRUE(back->at(0)->text().isNull());
    // The element form of false has a null text, yet it reads as false because only "y" is true. A
    // "B" element without content is therefore a value and not a missing one.
    EXPECT_EQ(NSerialize::toVariant(back->at(0)), QVariant(false));
}

TEST(SerializeXml, FalseBoolIsWrittenWithoutContent)
{
    auto root = std::make_shared<CNode>("P");
    root->append(NSerialize::fromVariant(false));
    // fromVariant(false) gives an empty, non-null text, and still the short form <B/> is written.
    EXPECT_EQ(toXml(root).toString(-1), "<P><B/></P>");
    EXPECT_EQ(NSerialize::toVariantList(throughText(root)), QList<QVariant>({ false }));
}

// An empty string value reads back as an empty string, not as a null one,
// so that an empty value and a missing one stay apart.
TEST(SerializeXml, EmptyStringValueSurvivesTextRoundTrip)
{
    auto root = std::make_shared<CNode>("P");
    root->append(NSerialize::fromVariant(QString("")));
    CNodePtr back = throughText(root);
    ASSERT_EQ(back->size(), 1);
    // The comparison of lists below would not notice a null string, as null and empty compare
    // equal, and toVariantList leaves a null one out.
    EXPECT_FALSE(back->at(0)->text().isNull());
    EXPECT_EQ(NSerialize::toVariantList(back), QList<QVariant>({ QString("") }));
}

TEST(SerializeXml, NullStringValueStaysNull)
{
    // Counterpart of the test above: a string node without any text is written as <S/>, reads back
    // as null and is then left out of the value list.
    auto root = std::make_shared<CNode>("P");
    root->append(std::make_shared<CNode>("S"));
    EXPECT_EQ(toXml(root).toString(-1), "<P><S/></P>");
    EXPECT_TRUE(NSerialize::toVariantList(throughText(root)).isEmpty());
}

TEST(SerializeXml, CyrillicTextSurvivesUtf8Bytes)
{
    auto root = std::make_shared<CNode>("S", QString::fromUtf8("Привет, мир"));
    // Goes through bytes, unlike throughText, so the encoding on writing and the decoding on
    // reading are both covered.
    QByteArray const bytes = toXml(root).toByteArray(1);
    QDomDocument document;
    ASSERT_TRUE(document.setContent(bytes));
    EXPECT_EQ(fromXml(document)->text(), QString::fromUtf8("Привет, мир"));
}

TEST(SerializeXml, IndentedTextReadsTheSameTree)
{
    // Nodes nested three deep, so the writer puts line breaks and growing indents between the
    // elements. If any of that layout were read as text, the nodes with null texts would no longer
    // match.
    auto root = std::make_shared<CNode>("root");
    auto set = root->append(std::make_shared<CNode>("PC"));
    auto property = set->append(std::make_shared<CNode>("P"));
    property->append("I", "5");
    property->append("N", "k");
    set->append("name", "a");
    QDomDocument document;
    ASSERT_TRUE(document.setContent(toXml(root).toByteArray(2)));
    expectSameTree(fromXml(document), root);
}

TEST(SerializeXml, EqualTextsShareOneStringAfterLoad)
{
    CNodePtr back = fromXml(parse("<r><S>same</S><S>same</S></r>"));
    ASSERT_EQ(back->size(), 2);
    // Compares the addresses of the characters and not the characters: equal texts, and equal
    // tags, must point to one shared buffer. constData() is used because data() on a non-const
    // string could detach it and give a new address.
    EXPECT_EQ(back->at(0)->text().constData(), back->at(1)->text().constData());
    EXPECT_EQ(back->at(0)->tag().constData(), back->at(1)->tag().constData());
}

TEST(SerializeXml, LoadedChildVectorsAreExact)
{
    CNodePtr back = fromXml(parse("<r><a/><b/><c/></r>"));
    // Three children and a capacity of three: the child vector keeps no spare room after a load.
    EXPECT_EQ(back->capacity(), 3);
}

namespace {

// Gives a_depth elements, one inside the other; a depth of 2 gives <a><a></a></a>.
QString nestedElements(int a_depth)
{
    return QStringLiteral("<a>").repeated(a_depth) + QStringLiteral("</a>").repeated(a_depth);
}

// Counts the nodes along the first children, the root included, so a null node gives 0. It loops
// and does not recurse, which keeps the check itself from using stack for each level.
int depthOf(CNodePtr const& a_node)
{
    int depth = 0;
    for (CNodePtr node = a_node; node; node = node->size() > 0 ? node->at(0) : CNodePtr())
        ++depth;
    return depth;
}

} // namespace

// 25,000 nested elements overflowed the stack of the DOM parser.
TEST(XmlTest, BoundedContentRefusesNestingPastTheLimit)
{
    QDomDocument document;
    QString error;
    // The limit itself is still allowed; the loop below starts one past it. This call takes a
    // QString and those in the loop take bytes, so both overloads are covered.
    ASSERT_TRUE(NSerialize::setBoundedContent(document, nestedElements(NSerialize::kMaxXmlDepth), &error))
        << error.toStdString();
    EXPECT_EQ(depthOf(fromXml(document)), NSerialize::kMaxXmlDepth);

    for (int depth : { NSerialize::kMaxXmlDepth + 1, 100000 }) {
        SCOPED_TRACE(depth);
        EXPECT_FALSE(NSerialize::setBoundedContent(document, nestedElements(depth).toUtf8(), &error));
        EXPECT_TRUE(error.contains("nested deeper")) << error.toStdString();
        // The document still held the tree loaded at the limit when the first refusal came, so a
        // refusal must empty it and not just leave it as it was.
        EXPECT_FALSE(document.hasChildNodes());
    }
}

// The stream reader stopped at a NUL and the DOM parser read on into the
// nesting past it: a profile file of this kind crashed every start.
TEST(XmlTest, BoundedContentRefusesNestingBehindWhatTheStreamReaderRefuses)
{
    // Two characters that the stream reader refuses and one plain letter, for which the nesting is
    // the only thing wrong. The outcome must be the same for the three of them.
    for (char const stop : { '\0', '\x01', 'x' }) {
        // Printed as a number, since a NUL or a control character would be unreadable in the
        // trace.
        SCOPED_TRACE(int(stop));
        // Adding a char appends exactly that byte, so the NUL goes into the text and does not end
        // it.
        QByteArray const text = QByteArray("<contact_list>") + stop + nestedElements(300000).toUtf8();
        QDomDocument document;
        QString error;
        int line = 0;
        int column = 0;
        EXPECT_FALSE(NSerialize::setBoundedContent(document, text, &error, &line, &column));
        EXPECT_TRUE(error.contains("nested deeper")) << error.toStdString();
        EXPECT_EQ(line, 1);
        EXPECT_GT(column, 0);
        EXPECT_FALSE(NSerialize::setTreeContent(document, text));
        // The size is passed so that the NUL in the middle does not end the conversion, which
        // would cut off the nesting under test.
        EXPECT_FALSE(NSerialize::setBoundedContent(document, QString::fromUtf8(text.constData(), text.size())));
        EXPECT_FALSE(document.hasChildNodes());
    }
}

// The DOM parser takes control characters, raw as the files are written
// and as references, which the stream reader refuses: a caption holding
// one reads back.
TEST(XmlTest, BoundedContentReadsTheControlCharactersTheDomParserTakes)
{
    // Six characters: x, four control characters and y. They are appended as QChar values, so the
    // NUL is an ordinary character of the string.
    QString const control = QStringLiteral("x") + QChar(0) + QChar(1) + QChar(0xb) + QChar(0x1f) + QStringLiteral("y");
    auto root = std::make_shared<CNode>("zyl_account", QString());
    root->append("caption", control);
    struct Case
    {
        char const* name;
        QByteArray text;
    } const cases[] = {
        { "as written", NSerialize::xmlUtf8(NSerialize::CFlatTree(root)) },
        { "as references", "<zyl_account><caption>x&#0;&#x1;&#11;&#x1F;y</caption></zyl_account>" },
        { "as references with leading zeros",
            "<zyl_account><caption>x&#x000;&#0001;&#x0B;&#31;y</caption></zyl_account>" },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        QDomDocument document;
        QString error;
        ASSERT_TRUE(NSerialize::setTreeContent(document, c.text, &error)) << error.toStdString();
        EXPECT_EQ(fromXml(document)->value("caption")->text(), control);
        // The string overload gets the same text, again with its size, because the form as written
        // has a raw NUL in it.
        QString const text = QString::fromUtf8(c.text.constData(), c.text.size());
        ASSERT_TRUE(NSerialize::setBoundedContent(document, text, &error)) << error.toStdString();
        EXPECT_EQ(fromXml(document)->value("caption")->text(), control);
    }
}

// A cut file keeps in the document what was read before the cut, in the
// encoding the text declared.
TEST(XmlTest, BoundedContentKeepsWhatPrecedesTheFault)
{
    // Both <a> and <c> are left open, while <b> is complete before the cut and can be checked.
    QString const text = QStringLiteral("<a><b>Привет</b><c>ещё");
    QTextCodec* const cp1251 = QTextCodec::codecForName("windows-1251");
    ASSERT_TRUE(cp1251);
    QByteArray const declared = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>";
    // The first bytes have no declaration and are read as UTF-8. In the second the declaration
    // names windows-1251, and reading them as UTF-8 would spoil the Cyrillic text.
    for (QByteArray const& bytes : { text.toUtf8(), declared + cp1251->fromUnicode(text) }) {
        SCOPED_TRACE(bytes.left(20).toStdString());
        QDomDocument document;
        // The return value reports the fault and the document still has content. That differs from
        // too deep nesting, which leaves the document empty.
        EXPECT_FALSE(NSerialize::setBoundedContent(document, bytes));
        EXPECT_EQ(document.documentElement().firstChildElement("b").text(), "Привет");
    }
}

// The bytes of a file are read in the encoding they declare or mark.
TEST(XmlTest, BoundedContentReadsTheEncodingOfTheBytes)
{
    QString const text = QStringLiteral("<a><b>Привет</b></a>");
    QTextCodec* const utf16 = QTextCodec::codecForName("UTF-16LE");
    QTextCodec* const cp1251 = QTextCodec::codecForName("windows-1251");
    ASSERT_TRUE(utf16 && cp1251);
    // One text in four forms: bare UTF-8, UTF-8 with its byte order mark, UTF-16 with its mark,
    // and windows-1251 named in a declaration. A mark must not end up in the tree or count as a
    // fault.
    QByteArray const cases[] = {
        text.toUtf8(),
        "\xef\xbb\xbf" + text.toUtf8(),
        // With its byte order mark.
        utf16->fromUnicode(text),
        "<?xml version=\"1.0\" encoding=\"windows-1251\"?>" + cp1251->fromUnicode(text),
    };
    for (QByteArray const& bytes : cases) {
        // Shown as hex, because the leading bytes are marks or wide characters in some cases.
        SCOPED_TRACE(bytes.left(8).toHex().toStdString());
        QDomDocument document;
        QString error;
        EXPECT_TRUE(NSerialize::setTreeContent(document, bytes, &error)) << error.toStdString();
        EXPECT_EQ(document.documentElement().firstChildElement("b").text(), "Привет");
    }
}

TEST(XmlTest, BoundedContentTellsTheParseErrorOfMalformedText)
{
    QDomDocument document;
    QString error;
    EXPECT_FALSE(NSerialize::setBoundedContent(document, QStringLiteral("<a><b></a>"), &error));
    EXPECT_FALSE(error.isEmpty());
    // The same document is filled again after the failure, so a failed load must not spoil the
    // next one. The error argument may be left out.
    EXPECT_TRUE(NSerialize::setBoundedContent(document, QStringLiteral("<a>x<b/></a>")));
    EXPECT_EQ(fromXml(document)->text(), "x");
}

// The DOM parser drops a text of blanks only; the text of a tree keeps it
// where an element holds nothing else or before its first child, and the
// layout, a line break and an indentation, stays out of the tree.
TEST(XmlTest, TreeContentKeepsTextsOfBlanksOnly)
{
    // The shape is a short spelling of the tree: a tag, then =[text] if the text is not null, then
    // the children in parentheses. In "r(a=[ ] b=[x] c d=[])" the node c has a null text and d an
    // empty one, from its empty CDATA section.
    struct Case
    {
        char const* text;
        char const* shape;
    } const cases[] = {
        { "<a>   </a>", "a=[   ]" },
        { "<a>\t \t</a>", "a=[\t \t]" },
        { "<a>\n</a>", "a=[\n]" },
        { "<a>&#xd;</a>", "a=[\r]" },
        { "<a> &#xd;\n </a>", "a=[ \r\n ]" },
        { "<a>\n&#xd;\t</a>", "a=[\n\r\t]" },
        { "<r>&#xd;<a>&#x9;&#xd;</a>&#xd;</r>", "r=[\r](a=[\t\r])" },
        { "<a>\u00a0 \u3000</a>", "a=[\u00a0 \u3000]" },
        { "<r>\n <a> </a>\n <b>x</b>\n <c/>\n <d><![CDATA[]]></d>\n</r>", "r(a=[ ] b=[x] c d=[])" },
        { "<r> <a>  <e> </e>  </a> </r>", "r=[ ](a=[  ](e=[ ]))" },
        { "<r>\n\t<a>\n    <e/>\n</a>\n</r>", "r(a(e))" },
        { "<r>x <a/> </r>", "r=[x ](a)" },
    };
    // A lambda cannot name itself, so it is passed to itself as a_self. The return type is spelled
    // out because it must be known before the recursive call inside the body.
    auto const shapeOf = [](CNodePtr const& a_node, auto const& a_self) -> std::string {
        std::string shape = a_node->tag().toStdString();
        // Asks isNull() and not isEmpty(), or an empty text would look the same as a missing one.
        if (!a_node->text().isNull())
            shape += "=[" + a_node->text().toStdString() + "]";
        if (a_node->size() > 0) {
            shape += "(";
            for (int i = 0; i < a_node->size(); ++i)
                shape += (i > 0 ? " " : "") + a_self(a_node->at(i), a_self);
            shape += ")";
        }
        return shape;
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.text);
        QDomDocument bytes;
        ASSERT_TRUE(NSerialize::setTreeContent(bytes, QByteArray(c.text)));
        EXPECT_EQ(shapeOf(fromXml(bytes), shapeOf), c.shape);
        QDomDocument text;
        // The string overload must give the same tree as the bytes, so each case runs through
        // both.
        ASSERT_TRUE(NSerialize::setTreeContent(text, QString::fromUtf8(c.text)));
        EXPECT_EQ(shapeOf(fromXml(text), shapeOf), c.shape);
    }
    QDomDocument document;
    QString error;
    // Whitespace handling must not hide a real fault: <b> is closed by </a>, and the load has to
    // fail with a message.
    EXPECT_FALSE(NSerialize::setTreeContent(document, QByteArray("<a> <b> </a>"), &error));
    EXPECT_FALSE(error.isEmpty());
}
