#include "fakes/messaging_fixture.h"
#include "support/event_wait.h"
#include <zyl/protocol/iconnectionrequest.h>

#include <functional>

using NSandbox::NMrim::lps;
using NSandbox::NMrim::ul;
using NSandbox::NMrim::WirePacket;

namespace {

QString const kAuthAnn = QStringLiteral("ann@mail.ru");
QString const kAuthBob = QStringLiteral("bob@mail.ru");

// How bob answers ann's request, and how many 0x1020 that puts on the wire.
struct AuthAnswer
{
    // Becomes the suffix of the test's name, so it has to be unique within the suite and hold only
    // characters gtest accepts there.
    char const* name;
    std::function<void(IConnectionRequest*)> answer;
    int authorizations;
};

class MrimAuthorizationTest : public MrimMessagingTest, public testing::WithParamInterface<AuthAnswer>
{
};

TEST_P(MrimAuthorizationTest, ARequestReachesTheContactWhoseAnswerDecidesTheWire)
{
    // The order of these two calls matters: sessions are addressed by index below, with ann as 0
    // and bob as 1.
    MrimSession& annSession = ann();
    MrimSession& bobSession = bob();
    annSession.connection->requestAutorization(kAuthBob, QStringLiteral("пусти меня"));
    ASSERT_TRUE(waitForCall(bobSession, QStringLiteral("onRequest")));
    EXPECT_TRUE(callsAmong(annSession, { QStringLiteral("onSuccess"), QStringLiteral("onError") }).isEmpty())
        << "nothing is reported back";
    QList<WirePacket> const asked = sent(0, 0x1008);
    ASSERT_EQ(1, asked.size());
    // Two strings follow the count of 2: the sender's address and the text. The whole payload then
    // travels as base64 inside an ordinary length-prefixed string.
    QByteArray const payload = ul(2) + lps(kAuthAnn, true) + lps(QStringLiteral("пусти меня"), true);
    EXPECT_EQ(
        (ul(0x0C) + lps(kAuthBob.toLatin1()) + lps(payload.toBase64()) + ul(0)).toHex(), asked.first().body.toHex());

    ASSERT_EQ(1, bobSession.account.requests.size());
    // The pointer is used again for the answer, so the request has to stay alive in the account's
    // list until then.
    IConnectionRequest* const request = bobSession.account.requests.first();
    EXPECT_EQ(IConnectionRequest::Authorization, request->type());
    EXPECT_EQ(kAuthAnn, request->parameterValue(QStringLiteral("from")).toString());
    EXPECT_EQ(QStringLiteral("пусти меня"), request->parameterValue(QStringLiteral("reason")).toString());

    GetParam().answer(request);
    // A message after the answer: once it is there, so is what the answer
    // wrote.
    bobSession.connection->sendMessage(QStringLiteral("echo@mail.ru"), { { QStringLiteral("text/plain"), "x" } }, 8);
    // Reject and Ignore write no 0x1020 to wait for; only the later message shows that its absence
    // is final.
    ASSERT_TRUE(eventWait::until([&] { return !sent(1, 0x1008).isEmpty(); }));
    QList<WirePacket> const authorizations = sent(1, 0x1020);
    ASSERT_EQ(GetParam().authorizations, authorizations.size());
    // For Reject and Ignore the expected list is empty, and first() must not be called on an empty
    // list.
    if (!authorizations.isEmpty()) {
        EXPECT_EQ(lps(kAuthAnn.toLatin1()).toHex(), authorizations.first().body.toHex());
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, MrimAuthorizationTest,
    testing::Values(AuthAnswer { "Accept", [](IConnectionRequest* a_request) { a_request->accept("ok"); }, 1 },
        AuthAnswer { "Reject", [](IConnectionRequest* a_request) { a_request->reject("no"); }, 0 },
        AuthAnswer { "Ignore", [](IConnectionRequest* a_request) { a_request->ignore(); }, 0 }),
    [](testing::TestParamInfo<AuthAnswer> const& a_info) { return std::string(a_info.param.name); });

// Payloads that announce more than they hold give an empty reason.
struct AuthPayload
{
    char const* name;
    QByteArray payload;
    QString reason;
};

class MrimAuthorizationPayloadTest : public MrimMessagingTest, public testing::WithParamInterface<AuthPayload>
{
};

TEST_P(MrimAuthorizationPayloadTest, GivesTheReasonItHolds)
{
    MrimSession& bobSession = bob();
    // Bob is the only session in this test, so here index 0 is his connection.
    m_standIn.push(0, 0x1009,
        ul(5) + ul(0x08) + lps(kAuthAnn.toLatin1()) + lps(GetParam().payload.toBase64()) + lps(QByteArray()));
    // Even a broken payload has to raise the request; just its reason is lost.
    ASSERT_TRUE(waitForCall(bobSession, QStringLiteral("onRequest")));
    ASSERT_EQ(1, bobSession.account.requests.size());
    EXPECT_EQ(
        GetParam().reason, bobSession.account.requests.first()->parameterValue(QStringLiteral("reason")).toString());
}

// Each broken payload stops at a different step. NicknamePastTheEnd announces 1000 bytes and holds
// 2. TextPastTheEnd announces 0xFFFFFFF0, which would be -16 as a signed 32-bit number, and holds
// 4. CutInsideTheTextLength has a single byte of the four that make up a length.
INSTANTIATE_TEST_SUITE_P(Payloads, MrimAuthorizationPayloadTest,
    testing::Values(AuthPayload { "Whole", ul(2) + lps(QStringLiteral("ann"), true) + lps(QStringLiteral("да"), true),
                        QStringLiteral("да") },
        AuthPayload { "Empty", {}, {} }, AuthPayload { "CountOnly", ul(2), {} },
        AuthPayload { "NicknamePastTheEnd", ul(2) + ul(1000) + "ab", {} },
        AuthPayload { "TextPastTheEnd", ul(2) + lps(QStringLiteral("ann"), true) + ul(0xFFFFFFF0) + "abcd", {} },
        AuthPayload { "CutInsideTheTextLength", ul(2) + lps(QStringLiteral("ann"), true) + "\x02", {} }),
    [](testing::TestParamInfo<AuthPayload> const& a_info) { return std::string(a_info.param.name); });

} // namespace
