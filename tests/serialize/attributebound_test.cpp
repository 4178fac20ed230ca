// The attributes of a start tag are counted on the raw text, before the
// stream reader, which compares each with every one before it, gets the tag
// whole: past the bound the text reads as cut before that attribute.
#include <weftline/serialize/attributebound.h>
#include <weftline/serialize/xml.h>
#include <weftline/serialize/xmlread.h>

#include <QBuffer>
#include <QDomDocument>
#include <QTextCodec>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <memory>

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

namespace {

// Whether a stream reader on the bound device over a_bytes gets past the
// bound: the device tells it, or the reader got the whole tag past it.
struct BoundRead
{
    bool exceeded = false;
    bool readWhole = false;
    // The value of the tag's "v", once read whole.
    QString value;
};

BoundRead readThroughBound(QByteArray a_bytes)
{
    QBuffer buffer(&a_bytes);
    buffer.open(QIODevice::ReadOnly);
    NSerialize::CAttributeBoundDevice bound(buffer);
    QXmlStreamReader reader(&bound);
    BoundRead result;
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        result.readWhole = result.readWhole || reader.attributes().size() > kMaxXmlAttributes;
        result.value = reader.attributes().value("v").toString();
    }
    result.exceeded = bound.isExceeded();
    return result;
}

} // namespace

// A '[' or '>' in a document type's literal or in a comment of its subset
// neither opens nor ends it: the count leaves the declaration where the
// stream reader does and bounds the root's tag.
TEST(AttributeBoundTest, ABracketQuotedInADocumentTypeStopsNoCount)
{
    QByteArray const tag = tagOf(kMaxXmlAttributes + 1);
    struct Case
    {
        char const* name;
        QByteArray text;
    } const cases[] = {
        { "a system literal", "<!DOCTYPE t SYSTEM \"[\">" + tag },
        { "an entity value", "<!DOCTYPE t [<!ENTITY e \"[\">]>" + tag },
        { "a comment of the subset", "<!DOCTYPE t [<!-- [ -->]>" + tag },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        CAttributeCount count;
        count.take(c.text.constData(), c.text.size());
        EXPECT_TRUE(count.isExceeded());
        BoundRead const read = readThroughBound(c.text);
        EXPECT_TRUE(read.exceeded);
        EXPECT_FALSE(read.readWhole);
        QDomDocument document;
        EXPECT_FALSE(NSerialize::setBoundedContent(document, c.text));
    }
}

// The device counts the characters the reader reads, whatever the
// encoding: a character of UTF-16 or -32 whose byte is a quote (U+4E22,
// U+224E), or of ISO-2022-JP ("、" as 0x21 0x22), does not end a value for
// the count, which would then take each value for what lies between
// attributes and count nothing. A tag within the bound reads as written,
// by the stream reader and the DOM parser alike.
TEST(AttributeBoundTest, AUtf16FileIsCountedByItsCharacters)
{
    QString const declaration = QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>\n");
    struct Case
    {
        char const* name;
        char const* codec;
        QString value;
        QString declared;
        QByteArray mark;
    } const cases[] = {
        { "UTF-16LE, a mark and a declaration", "UTF-16LE", QString(QChar(0x4E22)), declaration.arg("UTF-16"),
            QByteArray("\xFF\xFE", 2) },
        { "UTF-16BE without either", "UTF-16BE", QString(QChar(0x224E)), {}, {} },
        { "UTF-16LE declared without a mark", "UTF-16LE", QString(QChar(0x4E22)), declaration.arg("UTF-16LE"), {} },
        { "UTF-32LE", "UTF-32LE", QString(QChar(0x4E22)), {}, {} },
        { "ISO-2022-JP declared", "ISO-2022-JP", QString::fromUtf8("\xE3\x80\x81"), declaration.arg("ISO-2022-JP"),
            {} },
    };
    for (Case const& c : cases) {
        for (int const count : { kMaxXmlAttributes - 1, kMaxXmlAttributes }) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(count));
            QString const text
                = c.declared + "<t v=\"" + c.value + "\"" + QString::fromLatin1(attributes(count)) + "/>";
            QTextCodec* const codec = QTextCodec::codecForName(c.codec);
            ASSERT_TRUE(codec);
            std::unique_ptr<QTextEncoder> const encoder(codec->makeEncoder(QTextCodec::IgnoreHeader));
            QByteArray const bytes = c.mark + encoder->fromUnicode(text);
            BoundRead const read = readThroughBound(bytes);
            bool const past = count + 1 > kMaxXmlAttributes;
            EXPECT_EQ(read.exceeded, past);
            EXPECT_FALSE(read.readWhole);
            EXPECT_EQ(read.value, past ? QString() : c.value);
            QDomDocument document;
            EXPECT_EQ(NSerialize::setBoundedContent(document, bytes), !past);
            EXPECT_EQ(document.documentElement().attribute("v"), past ? QString() : c.value);
        }
    }
}
