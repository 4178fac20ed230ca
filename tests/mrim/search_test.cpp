#include "fakes/messaging_fixture.h"
#include "mrimcommands.h"
#include "mrimpacketheader.h"
#include "parsers/mrimpacketparser.h"
#include "searchcoder.h"
#include "support/event_wait.h"
#include "support/qt_printers.h"

#include <QBuffer>

#include <optional>

using NSandbox::NMrim::lps;
using NSandbox::NMrim::ul;
using NSandbox::NMrim::WirePacket;

namespace {

// Comes back in the first argument of both onSearchEnded and onError, so the expected texts are
// built from it, as in "onSearchEnded(23, -1)".
constexpr quint64 kSearchCookie = 23;

class MrimSearchTest : public MrimMessagingTest
{
protected:
    // Runs the search and waits for its end.
    void search(MrimSession& a_session, QHash<QString, QVariant> const& a_criteria)
    {
        // The wait below ends on a failure as well as on an end, so a refused search is seen at
        // once. The assertion leaves only this helper when time runs out, and the calling test
        // goes on to its own checks.
        a_session.connection->searchContact(a_criteria, 0, kSearchCookie, false);
        ASSERT_TRUE(eventWait::until([&] {
            return !callsAmong(a_session, { QStringLiteral("onSearchEnded"), QStringLiteral("onError") }).isEmpty();
        }));
    }
};

TEST_F(MrimSearchTest, TheAddressAndTheOnlineFlagGoOnTheWire)
{
    MrimSession& session = ann();
    search(
        session, { { QStringLiteral("uin"), QStringLiteral("ann@mail.ru") }, { QStringLiteral("onlineFlag"), true } });
    // The count is asserted before first(), which must not be called on an empty list.
    QList<WirePacket> const searches = sent(0, 0x1029);
    ASSERT_EQ(1, searches.size());
    // The body is a run of field codes, each followed by its value. The address is split at its
    // at-sign, "ann" under 0 and "mail.ru" under 1, while the flag under 9 is a bare number with
    // no text length before it.
    EXPECT_EQ((ul(0) + lps("ann") + ul(1) + lps("mail.ru") + ul(9) + ul(1)).toHex(), searches.first().body.toHex());
}

TEST(MrimSearchCoderTest, TheCriteriaAreWrittenAsFieldCodes)
{
    using namespace NZylNetwork::NMailRu;
    // The names are expected as UTF-16 inside their length prefix, unlike the two halves of the
    // address.
    auto const utf16 = [](QString const& a_text) { return NSandbox::NMrim::encoded(a_text, true); };
    struct
    {
        char const* name;
        QHash<QString, QVariant> criteria;
        // What must follow the header. It stays empty where no criterion is one the coder writes.
        QByteArray body;
    } const cases[] = {
        { "email when uin is empty", { { "uin", "" }, { "email", "bob@bk.ru" } },
            ul(0) + lps("bob") + ul(1) + lps("bk.ru") },
        { "extra at-signs dropped", { { "uin", "a@b@c" } }, ul(0) + lps("a") + ul(1) + lps("b") },
        { "no domain", { { "uin", "ann" } }, ul(0) + lps("ann") + ul(1) + lps("") },
        { "names in a fixed order", { { "family", "Смит" }, { "nickname", "Боб" }, { "name", "x" } },
            ul(2) + lps(utf16(QStringLiteral("Боб"))) + ul(4) + lps(utf16(QStringLiteral("Смит"))) },
        { "the address wins", { { "nickname", "Боб" }, { "uin", "a@b" } }, ul(0) + lps("a") + ul(1) + lps("b") },
        { "nothing known", { { "city", "x" } }, {} },
    };
    for (auto const& each : cases) {
        NZylNetwork::XPacket<CMailRuParser> packet;
        // The header value goes in first, as the packet is written whole; its content does not
        // matter, since the comparison skips it.
        packet.appendValue(mrim_packet_header_t(), kMrimHeaderValue);
        packet.appendValue(each.criteria, kMrimSearchParamsValue);
        QByteArray written;
        QBuffer device(&written);
        device.open(QIODevice::WriteOnly);
        packet.write<CSearchCoder>(&device);
        // The body begins at byte 44, behind the header. In the row of three names only codes 2
        // and 4 are expected, nickname before family whatever the order in the hash, and the
        // "name" criterion leaves no bytes.
        EXPECT_EQ(each.body.toHex(), written.mid(44).toHex()) << each.name;
    }
}

TEST_F(MrimSearchTest, FoundRecordsReachTheAccountBeforeTheEnd)
{
    MrimSession& session = ann();
    // The helper returns at the end of the search, so a record delivered after that end would be
    // missing from the calls or stand behind it, and the checks on their order would fail.
    search(session, { { QStringLiteral("uin"), QStringLiteral("bob@mail.ru") } });
    QList<AccountCall> const calls = session.account.calls;
    ASSERT_EQ(2, calls.size()) << session.heard().join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(QStringLiteral("onContactFound"), calls[0].name);
    EXPECT_EQ(QStringLiteral("bob@mail.ru"), calls[0].arguments.value(0).toString());
    QHash<QString, QVariant> const record = calls[0].arguments.value(1).toHash();
    EXPECT_EQ(QStringLiteral("bob"), record.value(QStringLiteral("Username")));
    EXPECT_EQ(QStringLiteral("mail.ru"), record.value(QStringLiteral("Domain")));
    EXPECT_EQ(QStringLiteral("Bobby"), record.value(QStringLiteral("nickname")));
    EXPECT_EQ(QStringLiteral("Bob"), record.value(QStringLiteral("name")));
    EXPECT_EQ(QStringLiteral("Smith"), record.value(QStringLiteral("family")));
    EXPECT_EQ(QStringLiteral("bob@mail.ru"), record.value(QStringLiteral("uin")));
    // The address parts keep the server's spelling, but the nickname is found under its lower-case
    // key alone, and the status field is not passed on at all.
    EXPECT_FALSE(record.contains(QStringLiteral("mrim_status")));
    EXPECT_FALSE(record.contains(QStringLiteral("Nickname")));
    EXPECT_EQ(QStringLiteral("onSearchEnded(%1, -1)").arg(kSearchCookie), calls[1].text());
}

// The server answers an address it does not know with status 0, "no
// user": nothing found. Its other statuses mean it could not search.
TEST_F(MrimSearchTest, NobodyFoundEndsTheSearchAndOnlyAFailureFailsIt)
{
    MrimSession& session = ann();
    QHash<QString, QVariant> const nobody { { QStringLiteral("uin"), QStringLiteral("nobody@mail.ru") } };
    QHash<QString, QVariant> const bob { { QStringLiteral("uin"), QStringLiteral("bob@mail.ru") } };
    QString const ended = QStringLiteral("onSearchEnded(%1, -1)").arg(kSearchCookie);
    QString const failed = QStringLiteral("onError(%1, 8)").arg(kSearchCookie);
    struct
    {
        char const* name;
        std::optional<quint32> failure;
        bool infoRequest;
        // This and the next member refer to the locals above, which must outlive the table; a
        // temporary in a row would not.
        QHash<QString, QVariant> const& criteria;
        QString const& heard;
    } const cases[] = {
        { "a search for nobody", std::nullopt, false, nobody, ended },
        { "the information of nobody", std::nullopt, true, nobody, ended },
        { "a database error", 2u, false, bob, failed },
        { "too many searches", 3u, true, bob, failed },
    };
    for (auto const& each : cases) {
        SCOPED_TRACE(each.name);
        m_standIn.setSearchFailure(each.failure);
        // Without this the end heard in the row before would satisfy the wait at once, and the row
        // would be judged by old calls.
        session.account.calls.clear();
        if (each.infoRequest)
            session.connection->requestContactInfo(
                each.criteria.value(QStringLiteral("uin")).toString(), kSearchCookie);
        else
            session.connection->searchContact(each.criteria, 0, kSearchCookie, false);
        ASSERT_TRUE(eventWait::until([&] {
            return !callsAmong(session, { QStringLiteral("onSearchEnded"), QStringLiteral("onError") }).isEmpty();
        }));
        // The whole list is compared, so a found record or a second report next to the expected
        // one fails the row too.
        EXPECT_EQ(QStringList { each.heard }, session.heard());
    }
}

TEST(MrimAnketaReaderTest, RecordsEndAtTheBodyAtARecordOfNoBytesOrBeforeAPartOfOne)
{
    using namespace NZylNetwork::NMailRu;
    struct
    {
        char const* name;
        QByteArray body;
        // In the second row one field name is followed by two values, which makes two records. In
        // the third, two names take "a" and "mail.ru" as one record, and the lone "b" is dropped.
        // With no names a record takes no bytes, so reading on to the end of the body would make
        // no progress.
        int records;
    } const cases[] = {
        { "no field names, bytes left", ul(1) + ul(0) + ul(0) + ul(0) + "leftover", 0 },
        { "two records of one field", ul(1) + ul(1) + ul(0) + ul(0) + lps("Username") + lps("a") + lps("b"), 2 },
        { "a trailing field of no whole record",
            ul(1) + ul(2) + ul(0) + ul(0) + lps("Username") + lps("Domain") + lps("a") + lps("mail.ru") + lps("b"), 1 },
    };
    for (auto const& each : cases) {
        mrim_packet_header_t header;
        header.msg = kMrimAnketaInfo;
        header.dlen = quint32(each.body.size());
        NZylNetwork::XPacket<CMailRuParser> packet;
        packet.appendValue(header, kMrimHeaderValue);
        // The command in the header picks the reader. The reader fills the packet it was given a
        // pointer to, so the packet is declared first and outlives it.
        std::unique_ptr<CMailRuParser> const reader = CMrimPacketParser::parserFor(header, &packet);
        // QBuffer wants a pointer to a byte array it may change, and the row is const.
        QByteArray body = each.body;
        QBuffer device(&body);
        device.open(QIODevice::ReadOnly);
        reader->parse(&device);
        using Records = QList<QHash<QString, QVariant>>;
        EXPECT_EQ(each.records, packet.value<Records>(kMrimSearchRecordsValue).size()) << each.name;
    }
}

} // namespace
