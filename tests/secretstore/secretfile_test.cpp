// The coding of the secret file: the marker byte, Base64 and the records.
#include "secretfile.h"

#include "support/recording_sink.h"

#include <weftline/logger/levels.h>

#include <gtest/gtest.h>

using namespace NSecretPlugin;

namespace {

// The expected bytes put together by hand, a NUL and then the Base64, so that code() and decode()
// are measured against something other than each other.
QByteArray file(QByteArray const& a_xml)
{
    return QByteArray(1, '\0') + a_xml.toBase64();
}

TEST(SecretFile, WritesRecordsInNameOrderIndentedByOne)
{
    // The names are given in reverse order, and the < and & in the value have to be escaped, or a
    // reader would take them for markup.
    QByteArray const xml = writeXml({ { "icq://2", "пароль<&" }, { "icq://1", "x" } });
    EXPECT_EQ(QString::fromUtf8(xml),
        "<secrect>\n <record>\n  <key>icq://1</key>\n  <value>x</value>\n </record>\n"
        " <record>\n  <key>icq://2</key>\n  <value>пароль&lt;&amp;</value>\n </record>\n</secrect>\n");
    // No secrets give no bytes at all, neither an empty list nor a lone marker.
    EXPECT_TRUE(writeXml({}).isEmpty());
    EXPECT_TRUE(code(QByteArray()).isEmpty());
    EXPECT_EQ(code(xml), file(xml));
    EXPECT_EQ(decode(code(xml)), xml);
    EXPECT_EQ(readXml(xml), (StoredSecrets { { "icq://1", "x" }, { "icq://2", "пароль<&" } }));
}

TEST(SecretFile, DecodingSkipsWhatIsNoBase64AndRefusesAnotherMarker)
{
    QByteArray const xml = "<secrect><record><key>a</key><value>b</value></record></secrect>";
    QByteArray broken = file(xml);
    // Byte 0 is the marker, so both inserts land inside the Base64 text behind it.
    broken.insert(5, "\n ");
    broken.insert(12, "\r\n");
    EXPECT_EQ(decode(broken), xml);
    // A refusal is an empty array, the same answer as for a marker with nothing behind it.
    EXPECT_TRUE(decode(xml).isEmpty()) << "plain XML has no marker";
    EXPECT_TRUE(decode(QByteArray(1, '\0')).isEmpty());
    EXPECT_TRUE(decode(QByteArray()).isEmpty());
}

TEST(SecretFile, BadDocumentsAndRecordsAreWarnedAndSkipped)
{
    struct Case
    {
        char const* xml;
        StoredSecrets secrets;
        int warnings;
    };
    // Each bad record costs one warning. The fourth case has three: no value, an empty key, and a
    // value of blanks only. A repeated key keeps its first value, and records are also found below
    // a further element.
    Case const cases[] = {
        { "<other><record><key>a</key><value>b</value></record></other>", {}, 1 },
        { "<secrect><record>", {}, 1 },
        { "<secrect><record><key>a</key><value>1</value></record><record><key>a</key><value>2</value></record>"
          "</secrect>",
            { { "a", "1" } }, 1 },
        { "<secrect><record><key>a</key></record><record><key/><value>v</value></record>"
          "<record><key>b</key><value>  </value></record><record><key>c</key><value>3</value></record></secrect>",
            { { "c", "3" } }, 3 },
        { "<secrect><deeper><record><key>d</key><value>4</value></record></deeper></secrect>", { { "d", "4" } }, 0 },
    };
    for (Case const& c : cases) {
        // Drops what was logged earlier, so that the count belongs to this case alone.
        logRecords().take();
        EXPECT_EQ(readXml(c.xml), c.secrets) << c.xml;
        EXPECT_EQ(logRecords().take(mlog::LL_WARN).size(), size_t(c.warnings)) << c.xml;
    }
}

} // namespace
