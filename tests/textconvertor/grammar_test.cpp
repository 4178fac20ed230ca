/*
 * Checks the lowest layer of the text convertor: splitting a message into tokens, decoding
 * character references, and taking smile elements apart. The token tests go through tokens(),
 * which drains a parser into a list, and typesOf(), which keeps the types for a short comparison.
 * The others call unescaped and parseSmileForData directly.
 */
#include "grama_parser.h"
#include "smile_element.h"
#include "support/qt_printers.h"
#include "unescape.h"

#include <QStringList>
#include <QtGlobal>

#include <gtest/gtest.h>

using namespace textconvertor;
using P = ConvertorGramaParser;

namespace {

QList<P::Token> tokens(QString const& a_text)
{
    P parser(a_text);
    QList<P::Token> result;
    // The end token stops the loop and is not stored, so an empty text gives an empty list.
    for (auto token = parser.getNextToken(); token.first != P::endToken; token = parser.getNextToken())
        result.append(token);
    return result;
}

QList<int> typesOf(QList<P::Token> const& a_tokens)
{
    QList<int> types;
    for (auto const& token : a_tokens)
        types.append(token.first);
    return types;
}

} // namespace

TEST(Grammar, SplitsAMessageIntoTypedTokensWithDecodedRuns)
{
    // The text run comes out decoded, while the unknown tag is kept as written under a type of its
    // own.
    auto const result = tokens(QStringLiteral("<mm><p>x &and; &#128;&#x41;&thetasym;</p><foo></mm>"));
    EXPECT_EQ(typesOf(result),
        (QList<int> { P::openMessageToken, P::openParagraphToken, P::textToken, P::closeParagraphToken,
            P::otherTagToken, P::closeMessageToken }));
    EXPECT_EQ(result.at(2).second, QStringLiteral("x \u22A5 \u20ACA\u03D1"));
    EXPECT_EQ(result.at(4).second, QStringLiteral("<foo>"));
}

TEST(Grammar, EndsForGoodAndDegradesToUndecodedText)
{
    P empty { QString() };
    EXPECT_EQ(empty.getNextToken().first, P::endToken);
    // Asked again after the end, the parser must go on answering with the end token.
    EXPECT_EQ(empty.getNextToken().first, P::endToken);

    struct Case
    {
        QString text;
        QList<int> types;
        QString last;
    };
    // An element that is never closed turns into one text token up to the end, with its references
    // left undecoded: "<sm>a &amp;" keeps "&amp;". A lone "<c" starts a second text token. "<smx>"
    // is accepted as the start of a smile.
    Case const cases[] = {
        { "a&amp;b <c", { P::textToken, P::textToken }, "<c" },
        { "<link>http://x", { P::textToken }, "<link>http://x" },
        { "<sm>a &amp;", { P::textToken }, "<sm>a &amp;" },
        { "<smx>a</sm>b", { P::smileToken, P::textToken }, "b" },
        { "<link>http://x</link>", { P::linkToken }, "<link>http://x</link>" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        auto const result = tokens(c.text);
        EXPECT_EQ(typesOf(result), c.types);
        EXPECT_EQ(result.last().second, c.last);
    }
    EXPECT_EQ(tokens("a&amp;b <c").first().second, QStringLiteral("a&b "));
}

TEST(Grammar, DecodesCharacterReferences)
{
    struct Case
    {
        QString run;
        QString decoded;
    };
    // A missing semicolon is tolerated for "&amp", but unknown names, signs and empty numbers stay
    // as written. Number 128 gives the euro sign, as in HTML, while 129 stays U+0081. The highest
    // code point is 1114111, so 1114112 is left undecoded.
    Case const cases[] = {
        { "&amp;", "&" },
        { "x&amp", "x&" },
        { "&#65;&#x41;&#X41;", "AAA" },
        { "&#128;&#129;&#159;", QString::fromUtf8("\u20AC\u0081\u0178") },
        { "&#128512;", QString::fromUtf8("\U0001F600") },
        { "&thetasym;", QString::fromUtf8("\u03D1") },
        { "&abcdefghi;", "&abcdefghi;" },
        { "& amp;", "& amp;" },
        { "&nosuch;x", "&nosuch;x" },
        { "&and;&or;", QString::fromUtf8("\u22A5\u22A6") },
        { "&AMP;&apos;&percnt;&QUOT;", "&'%\"" },
        { "&#;&#x;&#-1;&#+5;", "&#;&#x;&#-1;&#+5;" },
        { "&#1114112;&#xFFFFFFFF;", "&#1114112;&#xFFFFFFFF;" },
        { "&", "&" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.run.toStdString());
        EXPECT_EQ(unescaped(c.run), c.decoded);
    }
}

TEST(Grammar, ReadsSmileElements)
{
    struct Case
    {
        QString element;
        QString name, variant, text, alt;
    };
    // The first colon splits name from variant, so "heart:red:x" gives "heart" and "red:x", but a
    // colon in front belongs to the name. The "v" text is returned still escaped. Anything after
    // the closing tag makes the whole result empty.
    Case const cases[] = {
        { "<sm a=\"hi\" v=\"&lt;3\">heart:red:x</sm>", "heart", "red:x", "&lt;3", "hi" },
        { "<sm>heart</sm>", "heart", "", "", "" },
        { "<sm>:heart</sm>", ":heart", "", "", "" },
        { "<sm></sm>", "", "", "", "" },
        { "<sm>a<b</sm>", "a", "", "", "" },
        { "<sm>a<b>c</sm>", "", "", "", "" },
        { "<sm>a>b</sm>", "a>b", "", "", "" },
        { "<sm>heart</sm>x", "", "", "", "" },
        { "<sm v=\"open>x</sm>", "x", "", "", "" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.element.toStdString());
        auto const smile = parseSmileForData(c.element);
        EXPECT_EQ(smile.first.name, c.name);
        EXPECT_EQ(smile.first.variant, c.variant);
        EXPECT_EQ(smile.first.text, c.text);
        EXPECT_EQ(smile.second, c.alt);
    }
}

// Message content must never reach the console.
TEST(Grammar, ReadingASmileElementPrintsNothing)
{
    // Static because a handler passed as a plain function pointer cannot capture a local variable.
    static QStringList messages;
    // The list outlives the test, so a repeated run in the same process must start from an empty
    // one.
    messages.clear();
    QtMessageHandler const previous = qInstallMessageHandler(
        [](QtMsgType, QMessageLogContext const&, QString const& a_message) { messages.append(a_message); });
    parseSmileForData("<sm a=\"hi\" v=\"secret\">heart</sm>");
    // Restored before the check, so that later messages go to the usual handler again.
    qInstallMessageHandler(previous);
    EXPECT_EQ(messages, QStringList());
}

TEST(Grammar, SmileTypesCompareOnNameAndVariantOnly)
{
    Type const a { "heart", "red", ":*" };
    Type const b { "heart", "red", "<3" };
    EXPECT_EQ(a, b);
    // Equal values must hash alike, or a lookup in a Qt hash or set could miss an equal key.
    EXPECT_EQ(qHash(a), qHash(b));
    EXPECT_NE(a, (Type { "heart", "", ":*" }));
}
