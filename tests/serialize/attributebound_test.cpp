// The attributes of a start tag are counted on the raw text, before the
// stream reader, which compares each with every one before it, gets the tag
// whole: past the bound the text reads as cut before that attribute.
#include <weftline/serialize/attributebound.h>
#include <weftline/serialize/xml.h>
#include <weftline/serialize/xmlread.h>

#include <QBuffer>
#include <QDomDocument>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace {

using NSerialize::CAttributeCount;
using NSerialize::kMaxXmlAttributes;

QByteArray attributes(int a_count)
{
    QByteArray text;
    for (int i = 0; i < a_count; ++i)
        text += " a" + QByteArray::number(i) + "=\"1\"";
    return text;
}

QByteArray tagOf(int a_attributes)
{
    return "<t" + attributes(a_attributes) + "/>";
}

QByteArray equalSigns()
{
    return QByteArray(kMaxXmlAttributes + 1, '=');
}

// Where the count stops, whole and fed a byte at a time.
qint64 takenWhole(QByteArray const& a_text)
{
    CAttributeCount count;
    return count.take(a_text.constData(), a_text.size());
}

qint64 takenByBytes(QByteArray const& a_text)
{
    CAttributeCount count;
    qint64 taken = 0;
    for (char const byte : a_text)
        taken += count.take(&byte, 1);
    return taken;
}

TEST(AttributeBoundTest, OnlyTheAttributesOfAStartTagCount)
{
    QByteArray const past = "<r>" + tagOf(kMaxXmlAttributes + 1) + "</r>";
    struct Case
    {
        char const* name;
        QByteArray text;
        qint64 taken;
    } const cases[] = {
        { "as many as the bound", "<r>" + tagOf(kMaxXmlAttributes) + "</r>", -1 },
        { "one past the bound", past, past.lastIndexOf('=') },
        { "the bound in each of two tags",
            "<r" + attributes(kMaxXmlAttributes) + ">" + tagOf(kMaxXmlAttributes) + "</r>", -1 },
        { "signs in a value", "<r a=\"" + equalSigns() + "\" b='" + equalSigns() + "'/>", -1 },
        { "signs in text", "<r>" + equalSigns() + "</r>", -1 },
        { "a tag in a comment", "<r><!-- <t " + equalSigns() + "> -- --></r>", -1 },
        { "a tag in CDATA", "<r><![CDATA[<t " + equalSigns() + "> ]] ]]></r>", -1 },
        { "an instruction", "<?pi " + equalSigns() + " ? ?><r/>", -1 },
        { "a declaration", "<!DOCTYPE r [<!ENTITY e \"" + equalSigns() + "\">]><r/>", -1 },
        { "an end tag", "<r></r " + equalSigns() + ">", -1 },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        qint64 const taken = c.taken < 0 ? c.text.size() : c.taken;
        EXPECT_EQ(takenWhole(c.text), taken);
        EXPECT_EQ(takenByBytes(c.text), taken);
    }
    QString const wide = QString::fromLatin1(past);
    CAttributeCount count;
    EXPECT_EQ(count.take(wide.constData(), wide.size()), past.lastIndexOf('='));
    EXPECT_TRUE(count.isExceeded());
}

// The DOM parser reads the text the stream reader measured first.
TEST(AttributeBoundTest, BoundedContentRefusesATagPastTheBoundAndKeepsWhatPrecedesIt)
{
    QDomDocument document;
    QString error;
    ASSERT_TRUE(NSerialize::setBoundedContent(document, "<r><a/>" + tagOf(kMaxXmlAttributes) + "</r>", &error))
        << error.toStdString();
    EXPECT_EQ(document.documentElement().firstChildElement("t").attributes().size(), kMaxXmlAttributes);
    int line = 0;
    int column = 0;
    QByteArray const past = "<r><a/>\n" + tagOf(kMaxXmlAttributes + 1) + "</r>";
    EXPECT_FALSE(NSerialize::setTreeContent(document, past, &error, &line, &column));
    EXPECT_EQ(error, CAttributeCount::refusal());
    EXPECT_EQ(line, 2);
    EXPECT_FALSE(document.documentElement().firstChildElement("a").isNull());
}

TEST(AttributeBoundTest, AReaderOnTheBoundDeviceMeetsAnEndBeforeTheTagPastIt)
{
    for (int count : { kMaxXmlAttributes, kMaxXmlAttributes + 1 }) {
        SCOPED_TRACE(count);
        QByteArray text = "<r>" + tagOf(count) + "</r>";
        QBuffer buffer(&text);
        ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
        NSerialize::CAttributeBoundDevice bound(buffer);
        QXmlStreamReader reader(&bound);
        ASSERT_TRUE(reader.readNextStartElement());
        NSerialize::CNodePtr const tree = NSerialize::readElement(reader);
        EXPECT_EQ(bound.isExceeded(), count > kMaxXmlAttributes);
        EXPECT_EQ(tree == nullptr, bound.isExceeded());
        if (bound.isExceeded()) {
            EXPECT_EQ(reader.error(), QXmlStreamReader::PrematureEndOfDocumentError);
        }
    }
}

} // namespace
