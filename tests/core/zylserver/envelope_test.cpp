// The pieces of the request side that need no socket: the stanza text, the
// cookie mask, the record of pending requests and the endpoint settings.
#include "cookiemask.h"
#include "pendingrequests.h"
#include "requestenvelope.h"
#include "zylserverendpoint.h"

#include <weftline/json/writer.h>
#include <weftline/logger/object_with_logger.h>
#include <zyl/settings/settingnames.h>
#include <zyl/textconvertor/utf8_check.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <QHash>

#include <memory>

#include <stdexcept>
#include <string>

using namespace NZylServer;

namespace {

QByteArray utf8(char const* a_text)
{
    return QByteArray(a_text);
}

TEST(RequestEnvelopeTest, StanzaIsThreeLinesWithItsTextEscaped)
{
    // The JSON carries 1>0 unescaped, because escaping for XML is the work of buildRequest alone.
    std::string const json = jsonRequest("zyl.x", QVariantMap { { "a", QString("1>0") } });
    EXPECT_EQ(json, R"({"methodCall":{"method":"zyl.x","params":{"a":"1>0"}}})");
    // A NUL is appended to the JSON on purpose: it must vanish from the stanza, since no XML
    // document may hold one. The > of the value turns into &gt; while the quotes of the body stay
    // as they are.
    EXPECT_EQ(buildRequest("0_239", json + '\0'),
        utf8("<request id=\"0_239\">\n <rpc xmlns=\"api:zyl:json:rpc\">"
             "{\"methodCall\":{\"method\":\"zyl.x\",\"params\":{\"a\":\"1&gt;0\"}}}</rpc>\n</request>\n"));
    // Each > is escaped, so the sequence ]]>, which XML forbids in plain character data, cannot
    // appear in the body.
    EXPECT_TRUE(buildRequest("1", "<]]>").contains(" <rpc xmlns=\"api:zyl:json:rpc\">&lt;]]&gt;</rpc>"));
    // The id sits inside a quoted attribute, so here the quote is escaped as well; left raw it
    // would end the attribute early.
    EXPECT_TRUE(buildRequest("a\"&<", "").startsWith("<request id=\"a&quot;&amp;&lt;\">\n"));
    // The text as the service has always read it: markup, quotes, line
    // ends, controls and characters beyond the BMP.
    struct Case
    {
        std::string json;
        QByteArray text;
    };
    // Of \r\n\t only the carriage return turns into a reference, because an XML reader would
    // otherwise fold it into the line feed. Text that already looks escaped is escaped again, so
    // &amp; goes out as &amp;amp; and reads back as it was. The string with a NUL gives its
    // length, 5, since a plain literal would end at the NUL. The delete character passes here; it
    // is encodeRequest that refuses it.
    Case const cases[] = {
        { "a<b>c&d\"e'f", "a&lt;b&gt;c&amp;d\"e'f" },
        { "\r\n\t x", "&#xd;\n\t x" },
        { "]]> ]> > <<>>", "]]&gt; ]&gt; &gt; &lt;&lt;&gt;&gt;" },
        { "&amp; &lt;", "&amp;amp; &amp;lt;" },
        { std::string("x\x01\x7f\0y", 5), "x\x01\x7fy" },
        { "Привет 😀 \u2028", "Привет 😀 \u2028" },
        { "", "" },
    };
    for (Case const& test : cases)
        EXPECT_EQ(buildRequest("2", test.json),
            "<request id=\"2\">\n <rpc xmlns=\"api:zyl:json:rpc\">" + test.text + "</rpc>\n</request>\n")
            << test.json;
    // An invalid QVariant still yields the params member, with null as its value.
    EXPECT_EQ(jsonRequest("zyl.y", QVariant()), R"({"methodCall":{"method":"zyl.y","params":null}})");
}

// The stanza as it used to be made, the oracle of the bytes on the wire:
// the call's JSON as UTF-16 text, escaped character by character, encoded
// as UTF-8 at the end and refused when that fails the check.
QString escapedByCharacter(QString const& a_text, bool a_attribute)
{
    QString out;
    // The loop goes over UTF-16 units, not characters. Both halves of a surrogate pair fall to the
    // default branch one after the other and so leave in the same order.
    for (QChar const character : a_text) {
        switch (character.unicode()) {
        // A NUL is dropped rather than escaped, as XML has no reference for it.
        case 0:
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '&':
            out += "&amp;";
            break;
        case '\r':
            out += "&#xd;";
            break;
        case '"':
            // Only an attribute needs its quotes escaped. In the body they stay, which keeps the
            // JSON, full of quotes, short.
            out += a_attribute ? "&quot;" : "\"";
            break;
        default:
            out += character;
        }
    }
    return out;
}

// The check runs on the finished text, so a bad character in the id refuses the stanza just as one
// in the params does. The word returned for a refusal is the one encodedOrRefused returns, which
// lets a test compare the two results directly.
QByteArray stanzaThroughText(QString const& a_id, QString const& a_method, QVariant const& a_params)
{
    QVariantMap const call { { "method", a_method }, { "params", a_params } };
    // The arguments ask for compact output with non-ASCII characters left as they are, and for
    // invalid UTF-8 to be replaced instead of throwing. JSON itself escapes the controls below
    // 0x20, so a NUL or a carriage return in the params arrives at the XML step as a backslash
    // sequence; only one in the id reaches the branches for them.
    std::string const dump = json::CWriter()
                                 .buildJson(QVariantMap { { "methodCall", call } })
                                 .dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    QString const json = QString::fromStdString(dump);
    QString const text = "<request id=\"" + escapedByCharacter(a_id, true) + "\">\n <rpc xmlns=\"api:zyl:json:rpc\">"
        + escapedByCharacter(json, false) + "</rpc>\n</request>\n";
    if (!isStringCorrect(text))
        return "refused";
    return text.toUtf8();
}

// Turns the refusal, an error thrown by pointer, into a plain value. The catcher owns the error
// and has to delete it; an error of an unrelated type is not caught here and fails the test.
QByteArray encodedOrRefused(QString const& a_id, QString const& a_method, QVariant const& a_params)
{
    try {
        return encodeRequest(a_id, a_method, a_params);
    } catch (std::logic_error* error) {
        delete error;
        return "refused";
    }
}

// Every code point there is, as one text, in pairs where it needs them.
QString everyCodePoint()
{
    QString text;
    // Starts at 1 because NUL has a case of its own.
    for (char32_t point = 1; point <= 0x10FFFF; ++point) {
        // A delete character would get the whole text refused, and the range D800 to DFFF holds
        // halves of pairs, not characters. That leaves 1,112,062 code points.
        if (point == 0x7F || (point >= 0xD800 && point <= 0xDFFF))
            continue;
        // A point above 0xFFFF is appended as two QChars, which is how the pairs get into the
        // text.
        text += QString::fromUcs4(&point, 1);
    }
    return text;
}

// Runs encodeRequest and the oracle over the same calls and compares bytes, or refusals, so the
// encoder may change its way of working but not its output.
TEST(RequestEnvelopeTest, TheStanzaKeepsTheBytesOfTheTextPath)
{
    QString const bom(QChar(0xFEFF));
    // D83D followed by DE00 is the pair for U+1F600. The cases also use each half alone and the
    // two in the wrong order, where they form no character.
    QString const high(QChar(0xD83D));
    QString const low(QChar(0xDE00));
    struct Case
    {
        char const* name;
        QString id;
        QVariant params;
    };
    // The byte order mark opens a key and a value, where a converter could mistake it for a mark
    // of the encoding and drop it. The markup case puts a raw carriage return and line feed in the
    // id, which JSON does not escape beforehand. The bytes of the last case are U+0080, U+009F,
    // U+FFFE and U+FFFF.
    Case const cases[] = {
        { "every code point", "0_239", QVariantMap { { "key", "roster" }, { "value", everyCodePoint() } } },
        { "lone and reversed surrogates", "0_240",
            QVariantList { high, low, low + high, "a" + high + "b" + low + "c", high + low } },
        { "a byte order mark first", "0_241", QVariantMap { { bom + "k", bom + "v" + bom } } },
        { "markup in the id and the keys", "0\"&<>\r\n'", QVariantMap { { "<a&b>\"\r", "]]>\t" } } },
        { "NUL and controls", "1", QString("a") + QChar(0) + "\x01\x1f\r\n\t\b\f" },
        { "a delete character is refused", "2", QString("a\x7f") },
        { "C1 controls and non-characters", "3", QString::fromUtf8("\xc2\x80\xc2\x9f\xef\xbf\xbe\xef\xbf\xbf") },
    };
    for (Case const& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(encodedOrRefused(test.id, "zyl.setting.set", test.params),
            stanzaThroughText(test.id, "zyl.setting.set", test.params));
    }
    // The loop would also pass if both sides accepted the delete character, so the refusal itself
    // is pinned here.
    EXPECT_EQ(encodedOrRefused("4", "zyl.x", QString("a\x7f")), QByteArray("refused"));
}

// A contact list's copy is handed over as UTF-8: its call goes out byte for
// byte as the call of the same text as a string.
TEST(RequestEnvelopeTest, AUtf8TextGoesOutAsItsString)
{
    // A lone surrogate has no UTF-8 form, so for the second text both routes must agree on what
    // takes its place. The null and the empty string are separate cases because Qt tells them
    // apart.
    QString const texts[] = {
        everyCodePoint(),
        QString(QChar(0xD83D)) + "a" + QChar(0xDE00) + QChar(0xDE00) + QChar(0xD83D),
        QString(QChar(0xFEFF)) + "<cl>\r\n]]>&amp;\"\\</cl>",
        QString("a") + QChar(0) + "\x01\x1f\t\b\f",
        QString("a\x7f"),
        QString(),
        QString(""),
    };
    for (QString const& text : texts) {
        SCOPED_TRACE(text.left(16).toStdString());
        // The two calls differ in nothing but the type of the value, QByteArray against QString.
        auto const params = [](QVariant const& a_value) {
            return QVariantMap { { "name", "contact list" }, { "value", a_value }, { "version", 3 } };
        };
        EXPECT_EQ(encodedOrRefused("0_239", "zyl.settings.post", params(text.toUtf8())),
            encodedOrRefused("0_239", "zyl.settings.post", params(text)));
    }
}

// The UTF-8 of a text given in parts of about a_partSize bytes, each
// ending on a character's boundary, null for a null text; a_reads counts
// the parts each reader has read.
json::CTextSource partsOf(QByteArray const& a_utf8, int a_partSize, std::shared_ptr<QList<int>> const& a_reads)
{
    // A null text gives a default source, while an empty one gives a source whose first part is
    // already empty.
    if (a_utf8.isNull())
        return json::CTextSource();
    // This outer function runs once for each reader, so every reader starts from the beginning of
    // the text with a position of its own.
    return json::CTextSource([a_utf8, a_partSize, a_reads] {
        a_reads->append(0);
        // The reader remembers its index, not a reference to its counter, since a later reader
        // appends to the list and may move the elements.
        int const reader = a_reads->size() - 1;
        // The position is shared by pointer so that copies of one reader go on from the same
        // place; a plain captured int would also be const inside the lambda.
        auto const at = std::make_shared<int>(0);
        return json::CTextSource::Reader([a_utf8, a_partSize, a_reads, reader, at] {
            // An empty part marks the end of the text and is not counted as a read.
            if (*at >= a_utf8.size())
                return QByteArray();
            int end = std::min(a_utf8.size(), *at + a_partSize);
            // Bytes of the form 10xxxxxx continue a character, so the end moves past them. With a
            // part size of 3, a four-byte character at the start gives an end of 3, which is then
            // pushed to 4. A part of valid UTF-8 is thus at most three bytes longer than asked.
            while (end < a_utf8.size() && (uchar(a_utf8[end]) & 0xC0) == 0x80)
                ++end;
            QByteArray const part = a_utf8.mid(*at, end - *at);
            *at = end;
            ++(*a_reads)[reader];
            return part;
        });
    });
}

QVariantMap settingParams(QVariant const& a_value)
{
    return { { "name", "contact list" }, { "value", a_value }, { "version", 3 } };
}

// A contact list's copy is read from its source as its stanza is taken:
// the bytes are those of the same text given whole, and the check reads it
// once through before anything is taken.
TEST(RequestEnvelopeTest, ATextSourceGoesOutAsItsTextAPartAtATime)
{
    QString const texts[] = {
        everyCodePoint(),
        QString(QChar(0xFEFF)) + "<cl>\r\n]]>&amp;\"\\</cl>" + QChar(0) + "\x01\x1f\t\b\f",
        QString("a\x7f"),
        QString(),
        QString(""),
    };
    for (QString const& text : texts) {
        for (int partSize : { 3, 4096 }) {
            SCOPED_TRACE(text.left(16).toStdString() + " in parts of " + std::to_string(partSize));
            auto const reads = std::make_shared<QList<int>>();
            json::CTextSource const source = partsOf(text.toUtf8(), partSize, reads);
            // The expected bytes come from the same text passed whole as a QByteArray, the form
            // the preceding test ties to the string.
            QByteArray const whole = encodedOrRefused("0_239", "zyl.settings.post", settingParams(text.toUtf8()));
            EXPECT_EQ(
                encodedOrRefused("0_239", "zyl.settings.post", settingParams(QVariant::fromValue(source))), whole);
            // A refused call leaves no stanza to take pieces from.
            if (whole == "refused")
                continue;
            // Small and large requests must join up to the same bytes. Taking uses a stanza up,
            // hence a new one for each size.
            for (int pieceSize : { 1, 64 * 1024 }) {
                CStanza stanza = encodeStanza("0_239", "zyl.settings.post", settingParams(QVariant::fromValue(source)));
                QByteArray taken;
                while (!stanza.atEnd())
                    taken += stanza.take(pieceSize);
                EXPECT_EQ(taken, whole) << pieceSize;
            }
        }
    }

    // Of a text of many parts, the first piece reads the parts it needs.
    auto const reads = std::make_shared<QList<int>>();
    // One line is 39 bytes, so the text has 780,000 bytes, or roughly 760 parts of 1024.
    QByteArray const large = QByteArray("<contact>Пётр &amp; \"П\"</contact>\n").repeated(20000);
    CStanza stanza
        = encodeStanza("1", "zyl.settings.post", settingParams(QVariant::fromValue(partsOf(large, 1024, reads))));
    // The check opens the first reader and goes through the whole text, well over 500 parts,
    // before anything is taken.
    ASSERT_EQ(reads->size(), 1);
    EXPECT_GT(reads->first(), 500);
    QByteArray const first = stanza.take(64 * 1024);
    // Taking opens a second reader. A piece of 64 KiB needs no more than 64 parts of 1 KiB, as
    // escaping only lengthens the text, and one more is allowed for the edge.
    ASSERT_EQ(reads->size(), 2);
    EXPECT_LE(reads->at(1), 64 + 1);
    // A piece may run past the size asked for, but by less than 8 KiB.
    EXPECT_LT(first.size(), 64 * 1024 + 8 * 1024);
    EXPECT_FALSE(stanza.atEnd());
}

TEST(CookieMaskTest, MasksEveryCookieMemberAndNothingElse)
{
    // The word cookie is here as a key, as a mere value, and as a key within a list. Only the keys
    // count, and the number 7 is replaced by the same string as a text would be.
    QVariantMap const params { { "cookie", "s3cr3t" }, { "login", "cookie" },
        { "nested", QVariantList { QVariantMap { { "cookie", 7 } } } } };
    QVariantMap const masked = maskCookies(QVariant(params)).toMap();
    EXPECT_EQ(masked.value("cookie"), QVariant("***"));
    EXPECT_EQ(masked.value("login"), QVariant("cookie"));
    EXPECT_EQ(masked.value("nested").toList().first().toMap().value("cookie"), QVariant("***"));

    struct Case
    {
        QString text;
        QString masked;
    };
    // In the first case the mask has to pass the escaped quote; stopping there would leave the
    // tail of the cookie in the text. A number gets quotes with its mask, and a value quoted with
    // &quot; comes out in plain quotes.
    Case const cases[] = {
        { R"({"cookie":"s3\"cr3t","b":1})", R"({"cookie":"***","b":1})" },
        { R"({"cookie": 12345})", R"({"cookie": "***"})" },
        { "{&quot;cookie&quot;:&quot;s3cr3t&quot;}", "{&quot;cookie&quot;:\"***\"}" },
        { R"({"login":"cookie"})", R"({"login":"cookie"})" },
    };
    for (Case const& test : cases)
        EXPECT_EQ(maskCookies(test.text), test.masked) << test.text.toStdString();
}

TEST(PendingRequestsTest, RecordListsEveryRequestWithItsAge)
{
    CopyLogger log;
    CPendingRequests requests(log);
    requests.add("0_239", "zyl.a", QVariant(), 1000);
    // Added second but with the earlier time: at 1005 the ages are 1005 - 1000 = 5 and 1005 - 993
    // = 12 seconds.
    requests.add("0_240", "zyl.b", QVariant(), 993);
    QString const text = requests.dumpText(1005);
    // Each line after the first starts with these 19 spaces. The two request lines are looked up
    // with contains, so their order is left open.
    QString const indent(19, QLatin1Char(' '));
    EXPECT_TRUE(text.startsWith("non answered request: 2\n" + indent + "current requests for time 1005\n"));
    EXPECT_TRUE(text.contains(indent + "request zyl.a with id 0_239 old 5 sec\n"));
    EXPECT_TRUE(text.contains(indent + "request zyl.b with id 0_240 old 12 sec\n"));
    EXPECT_TRUE(text.endsWith(indent + "end request list"));
    requests.cleanDeferredRequest();
    EXPECT_TRUE(requests.isEmpty());
}

TEST(EndpointTest, SettingsResolveToHostPortTransportAndCaFile)
{
    namespace keys = NSettings::NZylServer;
    struct Case
    {
        char const* name;
        QHash<QString, QVariant> settings;
        Endpoint expected;
    };
    QString const certificates = QStringLiteral("/share/zyl/cert/");
    using T = Endpoint::Transport;
    // Port 0 stands for the default of the transport, and an empty CA file for the host's name
    // plus .cert in the certificate directory, also when the transport is plain. Port 70000 is
    // above 65535 and gives way to the default. The transport is matched exactly, so "Plain " with
    // its capital and trailing space is not plain and resolves to TLS.
    Case const cases[] = {
        { "defaults",
            { { keys::serverHost, "127.0.0.1" }, { keys::serverPort, 0 }, { keys::serverTransport, "tls" },
                { keys::serverCaFile, "" } },
            { "127.0.0.1", kTlsPort, T::Tls, certificates + "127.0.0.1.cert" } },
        { "plain",
            { { keys::serverHost, "zyl.example" }, { keys::serverPort, 0 }, { keys::serverTransport, "plain" },
                { keys::serverCaFile, "" } },
            { "zyl.example", kPlainPort, T::Plain, certificates + "zyl.example.cert" } },
        { "own port and CA",
            { { keys::serverHost, "h" }, { keys::serverPort, 9443 }, { keys::serverTransport, "tls" },
                { keys::serverCaFile, "/etc/zyl/ca.pem" } },
            { "h", 9443, T::Tls, "/etc/zyl/ca.pem" } },
        { "unknown transport and bad port",
            { { keys::serverHost, "h" }, { keys::serverPort, 70000 }, { keys::serverTransport, "Plain " },
                { keys::serverCaFile, "" } },
            { "h", kTlsPort, T::Tls, certificates + "h.cert" } },
    };
    for (Case const& test : cases) {
        SCOPED_TRACE(test.name);
        Endpoint const endpoint
            = resolveEndpoint([&](QString const& a_key) { return test.settings.value(a_key); }, certificates);
        EXPECT_TRUE(endpoint == test.expected)
            << endpoint.host.toStdString() << ":" << endpoint.port << " " << endpoint.caFile.toStdString();
    }
}

} // namespace
