#include "fakes/messaging_fixture.h"
#include "network/fakes/turn_counter.h"
#include "support/event_wait.h"

#include <QElapsedTimer>

using NSandbox::NMrim::lps;
using NSandbox::NMrim::ul;
using NSandbox::NMrim::WirePacket;
using NSandbox::NMrim::WireReader;

namespace {

QString const kMessagesAnn = QStringLiteral("ann@mail.ru");
QString const kMessagesBob = QStringLiteral("bob@mail.ru");

// The test parameter: one test body covers both directions, with the roles and connection numbers
// worked out from this flag.
struct MessageDirection
{
    bool fromAnn;
};

class MrimMessageRoundTripTest : public MrimMessagingTest, public testing::WithParamInterface<MessageDirection>
{
};

TEST_P(MrimMessageRoundTripTest, AMessageReachesTheOtherAccountAndIsReportedSent)
{
    MrimSession& annSession = ann();
    MrimSession& bobSession = bob();
    bool const fromAnn = GetParam().fromAnn;
    MrimSession& sender = fromAnn ? annSession : bobSession;
    MrimSession& receiver = fromAnn ? bobSession : annSession;
    // Ann signed on first above, so her connection is 0 and Bob's is 1, whichever of them sends.
    // Swapping the two sign-ons would make the packet checks look at the wrong side.
    int const senderConnection = fromAnn ? 0 : 1;
    int const receiverConnection = fromAnn ? 1 : 0;
    QString const senderUin = fromAnn ? kMessagesAnn : kMessagesBob;
    QString const receiverUin = fromAnn ? kMessagesBob : kMessagesAnn;

    QByteArray const text = utf16(QStringLiteral("Привет"));
    QByteArray const rtf = utf16(QStringLiteral("{\\rtf1 Привет}"));
    // The 41 is the caller's own reference, which comes back in onMessageSended. The return value
    // is a separate count kept by the connection: 1 here and 2 for the second send below.
    quint64 const id = sender.connection->sendMessage(
        receiverUin, { { QStringLiteral("text/plain"), text }, { QStringLiteral("text/rtf"), rtf } }, 41);
    EXPECT_EQ(1u, id);
    ASSERT_TRUE(waitForCall(receiver, QStringLiteral("onMessageReceived")));
    EXPECT_EQ(QStringList { messageHeard(senderUin, QStringLiteral("Привет")) },
        callsNamed(receiver, QStringLiteral("onMessageReceived")));
    ASSERT_TRUE(waitForCall(sender, QStringLiteral("onMessageSended")));
    // Both outcomes are filtered together, so an error reported beside the success would break the
    // comparison too.
    QStringList const reports { QStringLiteral("onMessageSended"), QStringLiteral("onError") };
    EXPECT_EQ(QStringList { "onMessageSended(41)" }, callsAmong(sender, reports));

    QList<WirePacket> const messages = sent(senderConnection, 0x1008);
    ASSERT_EQ(1, messages.size());
    WireReader reader(messages.first().body);
    quint32 flags = 0;
    QByteArray recipient;
    QByteArray carried;
    QByteArray packed;
    // Each read moves the reader on, and && evaluates from left to right, so this chain also fixes
    // the field order: flags, recipient, plain text, packed RTF. A short packet stops it at the
    // first field that is missing.
    ASSERT_TRUE(reader.ul(flags) && reader.lps(recipient) && reader.lps(carried) && reader.lps(packed));
    EXPECT_EQ(0x80u, flags);
    EXPECT_EQ(receiverUin.toLatin1(), recipient);
    EXPECT_EQ(text.toHex(), carried.toHex());
    // Six bytes from the hex and ten zeros make 16, the length written as ul(16) in front of them.
    QByteArray const colour = QByteArray::fromHex("00000000FFFF") + QByteArray(10, '\0');
    // Undoes the packing from the outside in: base64 first, then qUncompress, which expects a
    // four-byte big-endian length before the zlib data. Inside, the number 2 precedes two
    // length-prefixed parts, the RTF and the colour block.
    EXPECT_EQ((ul(2) + lps(rtf) + ul(16) + colour).toHex(), qUncompress(QByteArray::fromBase64(packed)).toHex());

    ASSERT_TRUE(eventWait::until([&] { return !sent(receiverConnection, 0x1011).isEmpty(); }));
    EXPECT_EQ((lps(senderUin.toLatin1()) + ul(1)).toHex(), sent(receiverConnection, 0x1011).first().body.toHex())
        << "the stand-in's first message id";

    // Drops onMessageSended(41), so the last comparison holds the outcome of the second send
    // alone.
    sender.account.calls.clear();
    EXPECT_EQ(2u,
        sender.connection->sendMessage(
            QStringLiteral("nobody@mail.ru"), { { QStringLiteral("text/plain"), text } }, 42));
    ASSERT_TRUE(waitForCall(sender, QStringLiteral("onError")));
    EXPECT_EQ(QStringList { "onError(42, 16)" }, callsAmong(sender, reports));
}

INSTANTIATE_TEST_SUITE_P(
    BothWays, MrimMessageRoundTripTest, testing::Values(MessageDirection { true }, MessageDirection { false }));

TEST_F(MrimMessagingTest, AMessageWithoutASocketFailsAtOnceAndWritesNothing)
{
    // session() only creates the session; with no status set there is no connection, which the
    // count of 0 at the end confirms.
    MrimSession& annSession = session(kMessagesAnn, QStringLiteral("annsecret"));
    EXPECT_EQ(1u, annSession.connection->sendMessage(kMessagesBob, { { QStringLiteral("text/plain"), "x" } }, 5));
    EXPECT_EQ(QStringList { "onError(5, 16)" }, annSession.heard()) << "within the call";
    EXPECT_EQ(0, m_standIn.connectionCount());
}

// A message as the server delivers it, by its flags.
struct Delivered
{
    // Becomes the suffix of the test's name, so it must be unique and free of blanks and
    // punctuation.
    char const* name;
    quint32 flags;
    // The encoded fields that follow the sender; which ones there are depends on the flags.
    QByteArray rest;
    // The calls expected before the marker, leaving out the end of a typing notice, which the test
    // removes.
    QStringList heard;
};

class MrimDeliveredMessageTest : public MrimMessagingTest, public testing::WithParamInterface<Delivered>
{
};

TEST_P(MrimDeliveredMessageTest, IsAcknowledgedThenSortedByItsFlags)
{
    Delivered const& scene = GetParam();
    MrimSession& bobSession = bob();
    // The message carries id, flags, sender and then the rest. The acknowledgement checked below
    // turns this round, sender first and then the id 77, and is expected whatever the flags say.
    QByteArray const body = ul(77) + ul(scene.flags) + lps(QByteArray("ann@mail.ru")) + scene.rest;
    m_standIn.push(0, 0x1009, body);
    ASSERT_TRUE(eventWait::until([&] { return !sent(0, 0x1011).isEmpty(); }));
    EXPECT_EQ((lps(QByteArray("ann@mail.ru")) + ul(77)).toHex(), sent(0, 0x1011).first().body.toHex());
    // A marker after it: its report shows the first has been handled.
    m_standIn.injectMessage(QStringLiteral("echo@mail.ru"), kMessagesBob, QStringLiteral("marker"));
    QString const marker = messageHeard(QStringLiteral("echo@mail.ru"), QStringLiteral("marker"));
    ASSERT_TRUE(
        eventWait::until([&] { return callsNamed(bobSession, QStringLiteral("onMessageReceived")).contains(marker); }));
    // The wait above has found the marker, so indexOf below cannot yield -1, with which mid would
    // keep the whole list. When the message itself causes no call, the marker is at index 0 and an
    // empty list remains.
    QStringList heard = callsAmong(bobSession,
        { QStringLiteral("onMessageReceived"), QStringLiteral("onRequest"), QStringLiteral("onWriteNotify") });
    // What a slow run hears after the marker is no part of the first message.
    heard = heard.mid(0, heard.indexOf(marker));
    // A typing notice may time out meanwhile.
    heard.removeAll(QStringLiteral("onWriteNotify(ann@mail.ru, false)"));
    EXPECT_EQ(scene.heard, heard);
}

// Builds two layers: the number 2 and two length-prefixed strings are turned into base64, and that
// text is wrapped once more as a single length-prefixed string.
QByteArray authorizationPayload(QString const& a_text)
{
    return lps((ul(2) + lps(QStringLiteral("ann"), true) + lps(a_text, true)).toBase64());
}

// The bytes CF F0 E8 are "При" in Windows-1251, so the first scene also covers the decoding of
// one-byte text. 0x408 has both 0x400 and 0x08 set and expects a request but no typing notice, so
// the test for 0x08 has to win over the one for 0x400. The 0x40 scene carries a text and still
// expects no call.
INSTANTIATE_TEST_SUITE_P(Flags, MrimDeliveredMessageTest,
    testing::Values(Delivered { "Text", 0x04, lps(QByteArray("\xCF\xF0\xE8")) + lps(QByteArray("rtf")),
                        { MrimMessagingTest::messageHeard(QStringLiteral("ann@mail.ru"), QStringLiteral("При")) } },
        Delivered { "WithoutText", 0x40, lps(QByteArray("dropped")), {} },
        Delivered {
            "AuthorizationBeforeTyping", 0x408, authorizationPayload(QStringLiteral("hi")), { "onRequest(1)" } },
        Delivered { "Typing", 0x400, {}, { "onWriteNotify(ann@mail.ru, true)" } }),
    [](testing::TestParamInfo<Delivered> const& a_info) { return std::string(a_info.param.name); });

TEST_F(MrimMessagingTest, ATypingNoticeEndsWithTheNextTextOrTenSecondsLater)
{
    MrimSession& bobSession = bob();
    QStringList const names { QStringLiteral("onWriteNotify"), QStringLiteral("onMessageReceived") };
    m_standIn.injectTyping(kMessagesAnn, kMessagesBob);
    ASSERT_TRUE(waitForCall(bobSession, QStringLiteral("onWriteNotify")));
    m_standIn.injectMessage(kMessagesAnn, kMessagesBob, QStringLiteral("hi"));
    ASSERT_TRUE(waitForCall(bobSession, QStringLiteral("onMessageReceived")));
    // The wait ended at the message, yet the closing notice is already expected, so it has to
    // follow the message without a further wait.
    EXPECT_EQ((QStringList { "onWriteNotify(ann@mail.ru, true)", messageHeard(kMessagesAnn, QStringLiteral("hi")),
                  "onWriteNotify(ann@mail.ru, false)" }),
        callsAmong(bobSession, names));

    bobSession.account.calls.clear();
    // Must come before the next typing notice, so that its timeout is started with the scaled
    // interval instead of the full ten seconds.
    shortenIntervals();
    QElapsedTimer clock;
    // Started before the notice is injected, so the time measured includes the whole timeout.
    clock.start();
    m_standIn.injectTyping(kMessagesAnn, kMessagesBob);
    // Waits for two calls: the first reports the typing, the second its end.
    ASSERT_TRUE(waitForCall(bobSession, QStringLiteral("onWriteNotify"), 2));
    // Qt's default coarse timers may fire about five percent early, so nine tenths of the scaled
    // interval is the lower bound.
    EXPECT_GE(clock.elapsed(), NZylNetwork::scaledInterval(10000) * 9 / 10);
    EXPECT_EQ((QStringList { "onWriteNotify(ann@mail.ru, true)", "onWriteNotify(ann@mail.ru, false)" }),
        callsAmong(bobSession, names));
}

TEST_F(MrimMessagingTest, TheEchoBotAnswersWithTheSameText)
{
    MrimSession& annSession = ann();
    QByteArray const text = utf16(QStringLiteral("эхо"));
    annSession.connection->sendMessage(QStringLiteral("echo@mail.ru"), { { QStringLiteral("text/plain"), text } }, 9);
    ASSERT_TRUE(waitForCall(annSession, QStringLiteral("onMessageReceived")));
    // The calls are compared in the order heard, so the report of the send must come before the
    // echo.
    EXPECT_EQ(
        (QStringList { "onMessageSended(9)", messageHeard(QStringLiteral("echo@mail.ru"), QStringLiteral("эхо")) }),
        callsAmong(annSession, { QStringLiteral("onMessageSended"), QStringLiteral("onMessageReceived") }));
}

// A hostile server's flood is read a slice at a time: however long the
// kernel takes over each message, the event loop gets a turn at least every
// slice, and no message is lost.
TEST_F(MrimMessagingTest, AFloodIsReadInSlicesThatLeaveTheEventLoopATurn)
{
    MrimSession& bobSession = bob();
    constexpr int kFlood = 300;
    CTurnCounter turns;
    // The hook looks at the name so that other calls are not counted as messages.
    bobSession.account.afterCall = [&](AccountCall const& a_call) {
        if (a_call.name == QLatin1String("onMessageReceived"))
            turns.note(std::chrono::milliseconds(10));
    };
    m_standIn.injectFlood(kMessagesAnn, kMessagesBob, kFlood, QString(500, QLatin1Char('x')));
    // Reaching exactly 300 shows that no message was lost; with one missing the wait would run out
    // and print the number reached.
    ASSERT_TRUE(eventWait::until([&] { return turns.noted() == kFlood; })) << turns.noted();
    // The second message begins at 10 ms, still inside the 16 ms slice, and ends at 20 ms, past
    // it, so a third has to wait for the next turn.
    EXPECT_LE(turns.mostInOneTurn(), 2) << "16 ms of messages that take 10 ms each";
}

} // namespace
