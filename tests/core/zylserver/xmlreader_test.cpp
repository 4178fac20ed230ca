/*
 * Checks the incremental XML stream reader. Bytes go in through appendData, and readNext hands out
 * events until a null one says that more data is needed. The feed helpers run that loop and
 * flatten each event into a Seen, so that runs over differently cut input can be compared by
 * value. Other tests cover encodings, the root tag, the lifetime of events, and the limits on
 * depth, node count, event length, entity expansion and buffered text.
 */
#include "parserhandler.h"
#include "streaminput.h"
#include "xmppparser.h"

#include <QTextCodec>
#include <QTextStream>

#include <gtest/gtest.h>

#include <vector>

using XMPP::Parser;

namespace {

// The root element is left open, so stanzas appended after it are its children. They inherit the
// default namespace, which is why the serialized stanzas below carry an xmlns attribute that their
// source lacks.
QByteArray const kHeader = "<?xml version=\"1.0\"?><stream:stream xmlns='zyl:api' "
                           "xmlns:stream='http://etherx.jabber.org/streams' version='1.0'>";
QByteArray const kClose = "</stream:stream>";

QString serialized(QDomElement const& a_element)
{
    QString text;
    QTextStream stream(&text);
    // An indent of -1 adds no whitespace, so the text can be compared exactly.
    a_element.save(stream, -1);
    return text;
}

// What a caller can see of one event.
struct Seen
{
    int type;
    QString qName;
    // Empty for events other than Element, which have no stanza to serialize.
    QString element;
    // The source text the event covers, with its original quotes, unlike the serialized element.
    QString actual;

    bool operator==(Seen const& a_other) const
    {
        return type == a_other.type && qName == a_other.qName && element == a_other.element && actual == a_other.actual;
    }
};

// GoogleTest finds this function by argument lookup, so it has to stay in the namespace of Seen.
// Without it a failed comparison prints raw bytes.
void PrintTo(Seen const& a_seen, std::ostream* a_out)
{
    *a_out << a_seen.type << " " << a_seen.qName.toStdString() << " " << a_seen.element.toStdString() << " ["
           << a_seen.actual.toStdString() << "]";
}

// Feeds the chunks as a socket would, taking every event after each one.
std::vector<Seen> feed(Parser& a_parser, std::vector<QByteArray> const& a_chunks)
{
    std::vector<Seen> seen;
    for (QByteArray const& chunk : a_chunks) {
        a_parser.appendData(chunk);
        // A null event means the bytes so far complete nothing more, so the next chunk is due. The
        // parser keeps its state between chunks and also between calls that pass the same parser.
        for (Parser::Event e = a_parser.readNext(); !e.isNull(); e = a_parser.readNext()) {
            bool const element = e.type() == Parser::Event::Element;
            seen.push_back({ e.type(), e.qName(), element ? serialized(e.element()) : QString(), e.actualString() });
            // After an error readNext goes on returning errors, never null, so without this return
            // the loop would not end.
            if (e.type() == Parser::Event::Error)
                return seen;
        }
    }
    return seen;
}

std::vector<Seen> feed(std::vector<QByteArray> const& a_chunks)
{
    // Each call starts a new stream, while the overload above continues the one it is given.
    Parser parser;
    return feed(parser, a_chunks);
}

// The harshest cut: each multi-byte character is split at each of its bytes.
std::vector<QByteArray> byteByByte(QByteArray const& a_bytes)
{
    std::vector<QByteArray> chunks;
    for (char byte : a_bytes)
        chunks.emplace_back(1, byte);
    return chunks;
}

// Chunks cut one byte into the first two-byte character and two bytes into
// the first four-byte one.
std::vector<QByteArray> cutInsideCharacters(QByteArray const& a_bytes)
{
    std::vector<int> cuts;
    for (int i = 0; i < a_bytes.size(); ++i) {
        uchar const byte = uchar(a_bytes.at(i));
        // A lead byte of the form 110xxxxx starts a two-byte character, so the cut falls between
        // its halves. For the bytes D0 B6 F0 9F 98 80 the cuts are 1 and 4, and the chunks are D0,
        // then B6 F0 9F, then 98 80.
        if ((byte & 0xE0) == 0xC0 && cuts.empty())
            cuts.push_back(i + 1);
        // A four-byte character counts only once the first cut exists. This keeps the cuts
        // ascending, as the slicing below needs.
        if ((byte & 0xF8) == 0xF0 && cuts.size() == 1)
            cuts.push_back(i + 2);
    }
    std::vector<QByteArray> chunks;
    int from = 0;
    for (int cut : cuts) {
        chunks.push_back(a_bytes.mid(from, cut - from));
        from = cut;
    }
    // The rest after the last cut; with no cuts this is the whole input as one chunk.
    chunks.push_back(a_bytes.mid(from));
    return chunks;
}

std::vector<int> types(std::vector<Seen> const& a_seen)
{
    std::vector<int> result;
    for (Seen const& s : a_seen)
        result.push_back(s.type);
    return result;
}

} // namespace

TEST(XmlStreamReader, SameEventsHoweverTheBytesArrive)
{
    QByteArray const stanzas = QString::fromUtf8("<response id='1'>{\"methodResponse\":{\"text\":\"Привет, мир\"}}"
                                                 "</response>\n<response id='2'>{\"params\":\"ещё 😀\"}</response>")
                                   .toUtf8();
    struct Case
    {
        char const* name;
        QByteArray stream;
        std::vector<int> types;
    };
    // In the second case the first stanza repeats attribute x and is still read as an element, and
    // the text between stanzas yields no event of its own. The root is not closed there, so no
    // DocumentClose is expected.
    Case const cases[] = {
        { "service stream", kHeader + stanzas + kClose,
            { Parser::Event::DocumentOpen, Parser::Event::Element, Parser::Event::Element,
                Parser::Event::DocumentClose } },
        { "nested, empty and namespaced stanzas",
            kHeader + QString::fromUtf8("<a x='1' x='2'><b>ж<c/></b>text</a> <ping xmlns='urn:p'/>😀<d/>").toUtf8(),
            { Parser::Event::DocumentOpen, Parser::Event::Element, Parser::Event::Element, Parser::Event::Element } },
        { "malformed stanza", kHeader + QString::fromUtf8("<response>ё</wrong>").toUtf8(),
            { Parser::Event::DocumentOpen, Parser::Event::Error } },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // The run over one chunk is the reference. The other two must match it in the names and
        // texts of the events, not only in their types.
        std::vector<Seen> const whole = feed({ c.stream });
        EXPECT_EQ(c.types, types(whole));
        EXPECT_EQ(whole, feed(byteByByte(c.stream)));
        EXPECT_EQ(whole, feed(cutInsideCharacters(c.stream)));
    }

    std::vector<Seen> const service = feed({ kHeader + stanzas + kClose });
    ASSERT_EQ(4u, service.size());
    EXPECT_EQ(QString::fromUtf8(kHeader), service[0].actual);
    EXPECT_EQ("stream:stream", service[0].qName);
    // The source has single quotes and no xmlns. Serializing the tree adds the inherited namespace
    // and writes double quotes.
    EXPECT_EQ(QString::fromUtf8(
                  "<response xmlns=\"zyl:api\" id=\"1\">{\"methodResponse\":{\"text\":\"Привет, мир\"}}</response>"),
        service[1].element);
    EXPECT_EQ(QString::fromUtf8("<response xmlns=\"zyl:api\" id=\"2\">{\"params\":\"ещё 😀\"}</response>"),
        service[2].element);
    // Every decoded character belongs to one event.
    QString all;
    // Joined together, the event texts give the stream back, including the newline between the two
    // responses, so nothing is lost or counted twice.
    for (Seen const& s : service)
        all += s.actual;
    EXPECT_EQ(QString::fromUtf8(kHeader + stanzas + kClose), all);
}

TEST(XmlStreamReader, RootNamesAndAttributes)
{
    Parser parser;
    parser.appendData("<stream:stream xmlns='zyl:api' xmlns:stream='http://etherx.jabber.org/streams' "
                      "version='1.0' id='x'>");
    // The root is reported as soon as its start tag ends, without waiting for the closing tag.
    Parser::Event const open = parser.readNext();
    ASSERT_EQ(Parser::Event::DocumentOpen, open.type());
    EXPECT_EQ("http://etherx.jabber.org/streams", open.namespaceURI());
    EXPECT_EQ("stream", open.localName());
    // The empty prefix asks for the default namespace, and an undeclared prefix gives a null
    // string.
    EXPECT_EQ("zyl:api", open.nsprefix(""));
    EXPECT_EQ("http://etherx.jabber.org/streams", open.nsprefix("stream"));
    EXPECT_TRUE(open.nsprefix("other").isNull());
    EXPECT_EQ("1.0", open.atts().value("version"));
    // With neither a declaration nor a byte order mark, the encoding is UTF-8.
    EXPECT_EQ("UTF-8", parser.encoding());

    parser.appendData("</stream:stream>");
    Parser::Event const close = parser.readNext();
    ASSERT_EQ(Parser::Event::DocumentClose, close.type());
    EXPECT_EQ("stream:stream", close.qName());
    EXPECT_EQ("</stream:stream>", close.actualString());
}

TEST(XmlStreamReader, NullEventUntilTheDataCompletesOne)
{
    Parser parser;
    Parser::Event const fresh = parser.readNext();
    EXPECT_TRUE(fresh.isNull());
    EXPECT_EQ(-1, fresh.type());

    ASSERT_EQ(Parser::Event::DocumentOpen, feed(parser, { kHeader }).at(0).type);
    // The cut falls between the slash and the bracket, so the tag is not complete and no event may
    // come out yet.
    EXPECT_TRUE(feed(parser, { "<ping id='1'/" }).empty());
    std::vector<Seen> const completed = feed(parser, { ">" });
    ASSERT_EQ(1u, completed.size());
    EXPECT_EQ(Parser::Event::Element, completed[0].type);
    // The event's text spans both chunks, and nothing is left unprocessed after it.
    EXPECT_EQ("<ping id='1'/>", completed[0].actual);
    EXPECT_TRUE(parser.unprocessed().isEmpty());
}

TEST(XmlStreamReader, Utf16ByItsByteOrderMark)
{
    // The header's declaration names no encoding, so only the byte order mark can tell the reader
    // which byte of each pair comes first.
    QString const text = QString::fromUtf8(kHeader + QString::fromUtf8("<response>Привет</response>").toUtf8());
    for (char const* codecName : { "UTF-16BE", "UTF-16LE" }) {
        SCOPED_TRACE(codecName);
        QByteArray const bytes = QTextCodec::codecForName(codecName)->fromUnicode(QChar(QChar::ByteOrderMark) + text);
        Parser parser;
        // A lone FE or FF may be the first half of a mark.
        EXPECT_TRUE(feed(parser, { bytes.left(1) }).empty());
        EXPECT_EQ(bytes.left(1), parser.unprocessed());
        // The held byte has to be joined with the first byte of this chunk. If it were dropped,
        // each later pair would be shifted by one.
        std::vector<Seen> const seen = feed(parser, { bytes.mid(1) });
        ASSERT_EQ(2u, seen.size());
        EXPECT_EQ(QString::fromUtf8("<response xmlns=\"zyl:api\">Привет</response>"), seen[1].element);
        EXPECT_EQ(codecName, parser.encoding());
    }
}

TEST(XmlStreamReader, EncodingOfTheDeclaration)
{
    Parser parser;
    // The byte E9 is a whole character in ISO-8859-1 but a lone lead byte in UTF-8, so the stanza
    // reads correctly only if the decoder follows the declaration.
    std::vector<Seen> const seen
        = feed(parser, { "<?xml version='1.0' encoding='ISO-8859-1'?><stream:stream xmlns:stream='s'><m>caf\xE9</m>" });
    ASSERT_EQ(2u, seen.size());
    EXPECT_EQ(QString::fromUtf8("<m>café</m>"), seen[1].element);
    EXPECT_EQ("ISO-8859-1", parser.encoding());

    Parser unknown;
    // An unknown encoding name leaves the stream in UTF-8.
    feed(unknown, { "<?xml version='1.0' encoding='no-such-codec'?><s>" });
    EXPECT_EQ("UTF-8", unknown.encoding());
}

TEST(XmlStreamReader, TextBeforeTheFirstTagIsAnError)
{
    EXPECT_EQ(std::vector<int> { Parser::Event::Error }, types(feed({ "garbage" + kHeader })));
    // Whitespace before the first tag is allowed; other text is not.
    EXPECT_EQ(std::vector<int> { Parser::Event::DocumentOpen }, types(feed({ " \n\t<s>" })));
}

// A root tag longer than the buffer's compaction step is decoded again as a
// whole once its end is seen.
TEST(XmlStreamReader, LongFirstTag)
{
    QByteArray const root = "<s pad='" + QByteArray(3000, 'x') + "'>";
    for (std::vector<QByteArray> const& chunks : { std::vector<QByteArray> { root }, byteByByte(root) }) {
        Parser parser;
        std::vector<Seen> const seen = feed(parser, chunks);
        ASSERT_EQ(std::vector<int> { Parser::Event::DocumentOpen }, types(seen));
        // Comparing the text as well as the type shows that decoding again neither loses nor
        // repeats a character.
        EXPECT_EQ(QString::fromLatin1(root), seen[0].actual);
    }
}

// Nested entities would expand to gigabytes of text.
TEST(XmlStreamReader, EntityExpansionIsRefused)
{
    QByteArray doctype = "<?xml version='1.0'?><!DOCTYPE s [<!ENTITY e0 'lollollollollollollollollollol'>";
    for (int i = 1; i < 10; ++i) {
        // Each entity holds ten references to the one before it, so e1 stands for 10 copies of e0
        // and e9 for 10^9, while the document itself stays small.
        doctype += "<!ENTITY e" + QByteArray::number(i) + " '";
        for (int j = 0; j < 10; ++j)
            doctype += "&e" + QByteArray::number(i - 1) + ";";
        doctype += "'>";
    }
    doctype += "]><s><m>&e9;</m></s>";
    std::vector<int> const seen = types(feed({ doctype }));
    // Calling back() on an empty vector is undefined, so an empty result has to stop the test
    // here.
    ASSERT_FALSE(seen.empty());
    // Only the last event is fixed, since others may be reported before the expansion is refused.
    EXPECT_EQ(Parser::Event::Error, seen.back());

    // A small entity is still read: the refusal is the expansion's.
    std::vector<Seen> const small = feed({ "<!DOCTYPE s [<!ENTITY e 'lol'>]><s><m>&e;</m></s>" });
    ASSERT_EQ(3u, small.size());
    EXPECT_EQ("<m>lol</m>", small[1].element);
}

TEST(XmlStreamReader, EventsOutliveTheParser)
{
    Parser::Event element;
    {
        Parser parser;
        parser.appendData(kHeader + "<m a='1'><b>x</b></m>");
        // Takes the DocumentOpen event, so that the next call returns the stanza.
        parser.readNext();
        element = parser.readNext();
    }
    ASSERT_EQ(Parser::Event::Element, element.type());
    QDomElement const stanza = element.element();
    EXPECT_EQ("zyl:api", stanza.namespaceURI());
    EXPECT_EQ("1", stanza.attribute("a"));
    EXPECT_EQ("x", stanza.firstChildElement("b").text());
    // Creating a node needs the owner document, so that must outlive the parser too, not just the
    // stanza.
    EXPECT_EQ("b", stanza.ownerDocument().createElement("b").tagName());
}

// A long-lived stream keeps only a little of what it has decoded.
TEST(StreamInput, BufferStaysBounded)
{
    XMPP::StreamInput input;
    // One repetition is 13 bytes, so a chunk is 260 bytes and the 200 rounds pass 52000 bytes
    // through the input.
    QByteArray const chunk = QString::fromUtf8("<m>ж😀</m>").toUtf8().repeated(20);
    input.appendBytes(kHeader);
    input.processBuf();
    QString read;
    for (int i = 0; i < 200; ++i) {
        input.appendBytes(chunk);
        input.processBuf();
        // EndOfData means that nothing decoded is left for now, not that the stream is over; the
        // next round reads on.
        for (QChar c = input.readChar(); c != XMPP::StreamInput::EndOfData; c = input.readChar())
            read += c;
        // What is held may pass the compaction step by less than one chunk, however much has been
        // read before.
        ASSERT_LT(input.heldBytes(), XMPP::StreamInput::kCompactAt + chunk.size());
    }
    EXPECT_EQ(QString::fromUtf8(kHeader + chunk.repeated(200)), read);
}

// A peer that never closes its elements must not exhaust the stack, nor
// fill a stanza with more nodes than the tree may hold.
TEST(XmlStreamReader, DeepOrWideStanzasEndInAnError)
{
    int const limit = XMPP::ParserHandler::kMaxDepth;
    // The open root takes one level, so limit - 1 nested elements make exactly limit levels.
    QByteArray const deepest = QByteArray("<a>").repeated(limit - 1) + QByteArray("</a>").repeated(limit - 1);
    EXPECT_EQ(
        (std::vector<int> { Parser::Event::DocumentOpen, Parser::Event::Element }), types(feed({ kHeader + deepest })));
    EXPECT_EQ((std::vector<int> { Parser::Event::DocumentOpen, Parser::Event::Error }),
        types(feed({ kHeader + QByteArray("<a>").repeated(200000) })));

    int const nodes = XMPP::ParserHandler::kMaxNodes;
    struct Case
    {
        char const* name;
        QByteArray node;
        int count;
        int last;
    };
    // The outer element is a node as well: with nodes - 1 children the stanza holds exactly the
    // bound, and with one more it is past it. In the last case each repetition adds a text and an
    // element, so nodes / 2 + 1 of them are enough.
    for (Case const& c : { Case { "elements at the bound", "<b/>", nodes - 1, Parser::Event::Element },
             Case { "elements past it", "<b/>", nodes, Parser::Event::Error },
             Case { "text between elements past it", "x<b/>", nodes / 2 + 1, Parser::Event::Error } }) {
        SCOPED_TRACE(c.name);
        std::vector<int> const seen = types(feed({ kHeader + "<a>" + c.node.repeated(c.count) + "</a>" }));
        EXPECT_EQ((std::vector<int> { Parser::Event::DocumentOpen, c.last }), seen);
    }
}

// The program's bound is a hundred million characters; the cases of the
// bound's rule run at a smaller one. Reading the largest list's copy
// through the program's own bound is the service copy test's.
constexpr int kTestBound = 4 * 1024 * 1024;

// A peer that never ends a stanza must not grow the reader without end: the
// stream ends once one event's text passes the limit, whatever it is made of.
TEST(XmlStreamReader, AnEventPastTheLengthLimitEndsInAnError)
{
    int const limit = kTestBound;
    // A named local, so that it lives until the end of the test, past each parser made below.
    Parser::CScopedBound const bound(limit);
    QByteArray const chunk(64 * 1024, 'x');
    struct Case
    {
        char const* name;
        QByteArray opening;
        QByteArray piece;
    };
    // Each piece is 65536 bytes: "<b/>" is 4 bytes, repeated 16384 times. The last case opens no
    // stanza, so plain whitespace has to count towards the limit too.
    for (Case const& c : { Case { "text", "<response id='1'>", chunk },
             Case { "children", "<response id='1'>", QByteArray("<b/>").repeated(chunk.size() / 4) },
             Case { "between stanzas", "", QByteArray(chunk.size(), ' ') } }) {
        SCOPED_TRACE(c.name);
        Parser parser;
        parser.appendData(kHeader + c.opening);
        ASSERT_EQ(Parser::Event::DocumentOpen, parser.readNext().type());
        qint64 fed = 0;
        int last = -1;
        // The second condition ends the loop when no error ever comes, so a missing limit shows as
        // a failure and not as a hang.
        while (last != Parser::Event::Error && fed < 2 * limit) {
            parser.appendData(c.piece);
            fed += c.piece.size();
            // Stops at the first error, because the events after it are errors too and a null one
            // would never come.
            for (Parser::Event e = parser.readNext(); !e.isNull() && last != Parser::Event::Error;
                 e = parser.readNext())
                last = e.type();
        }
        EXPECT_EQ(Parser::Event::Error, last);
        // The limit is 64 pieces, so the error has to arrive with the 65th at the latest.
        EXPECT_LE(fed, limit + chunk.size());
        EXPECT_EQ(Parser::Event::Error, parser.readNext().type()) << "the stream stays ended";
    }
}

TEST(XmlStreamReader, AStanzaWithinTheLimitIsWhole)
{
    Parser::CScopedBound const bound(kTestBound);
    // The 100 characters spared leave room for the tags, which take 17 and 11. The whole stanza is
    // then 72 characters below the bound.
    QByteArray const text(kTestBound - 100, 'x');
    std::vector<Seen> const seen = feed({ kHeader, "<response id='1'>", text, "</response>" });
    ASSERT_EQ((std::vector<int> { Parser::Event::DocumentOpen, Parser::Event::Element }), types(seen));
    EXPECT_TRUE(seen.back().element.contains(QString::fromLatin1(text)));
}

// One long text is one node however it arrives and whatever references it
// holds: the service's copy of a large list is a single escaped text, and a
// socket may hand it over in more pieces than a stanza may hold nodes.
TEST(XmlStreamReader, OneLongTextInManyChunksIsOneNode)
{
    std::vector<QByteArray> chunks { kHeader, "<response id='1'>" };
    // Each chunk brings a character and a reference. If either began a new text node, the stanza
    // would pass the node limit and end in an error.
    for (int i = 0; i < XMPP::ParserHandler::kMaxNodes + 10; ++i)
        chunks.push_back("x&lt;");
    chunks.push_back("</response>");
    EXPECT_EQ((std::vector<int> { Parser::Event::DocumentOpen, Parser::Event::Element }), types(feed(chunks)));
}
