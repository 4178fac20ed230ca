// The pieces of the request side that need no socket: the stanza text, the
// cookie mask, the record of pending requests and the endpoint settings.
#include "cookiemask.h"
#include "pendingrequests.h"
#include "requestenvelope.h"
#include "zylserverendpoint.h"

#include <weftline/logger/object_with_logger.h>
#include <zyl/settings/settingnames.h>

#include <gtest/gtest.h>

#include <QHash>

using namespace NZylServer;

namespace {

TEST(RequestEnvelopeTest, StanzaIsThreeLinesWithItsTextEscaped)
{
    QString const json = jsonRequest("zyl.x", QVariantMap { { "a", QString("1>0") } });
    EXPECT_EQ(json, R"({"methodCall":{"method":"zyl.x","params":{"a":"1>0"}}})");
    EXPECT_EQ(buildRequest("0_239", json + QChar(0)),
        "<request id=\"0_239\">\n <rpc xmlns=\"api:zyl:json:rpc\">"
        "{\"methodCall\":{\"method\":\"zyl.x\",\"params\":{\"a\":\"1&gt;0\"}}}</rpc>\n</request>\n");
    EXPECT_TRUE(buildRequest("1", "<]]>").contains(" <rpc xmlns=\"api:zyl:json:rpc\">&lt;]]&gt;</rpc>"));
    // The text as the service has always read it: markup, quotes, line
    // ends, controls and characters beyond the BMP.
    struct Case
    {
        QString json;
        QString text;
    };
    Case const cases[] = {
        { "a<b>c&d\"e'f", "a&lt;b&gt;c&amp;d\"e'f" },
        { "\r\n\t x", "&#xd;\n\t x" },
        { "]]> ]> > <<>>", "]]&gt; ]&gt; &gt; &lt;&lt;&gt;&gt;" },
        { "&amp; &lt;", "&amp;amp; &amp;lt;" },
        { QString("x") + QChar(1) + QChar(0x7f) + QChar(0) + "y", QString("x") + QChar(1) + QChar(0x7f) + "y" },
        { QString::fromUtf8("Привет 😀 \u2028"), QString::fromUtf8("Привет 😀 \u2028") },
        { "", "" },
    };
    for (Case const& test : cases)
        EXPECT_EQ(buildRequest("2", test.json),
            "<request id=\"2\">\n <rpc xmlns=\"api:zyl:json:rpc\">" + test.text + "</rpc>\n</request>\n")
            << test.json.toStdString();
    EXPECT_EQ(jsonRequest("zyl.y", QVariant()), R"({"methodCall":{"method":"zyl.y","params":null}})");
}

TEST(CookieMaskTest, MasksEveryCookieMemberAndNothingElse)
{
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
    requests.add("0_240", "zyl.b", QVariant(), 993);
    QString const text = requests.dumpText(1005);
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
