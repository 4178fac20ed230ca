#include "fakes/messaging_fixture.h"
#include "offlinemessagetext.h"
#include "support/event_wait.h"

#include <QtEndian>

using NSandbox::NMrim::WirePacket;
using NZylNetwork::NMailRu::decodeOfflineText;
using NZylNetwork::NMailRu::MrimOfflineText;

namespace {

QString const kOfflineAnn = QStringLiteral("ann@mail.ru");
QString const kOfflineBob = QStringLiteral("bob@mail.ru");

// The id as a deletion packet carries it, eight bytes with the lowest first: 1 becomes 01 followed
// by seven zero bytes.
QByteArray offlineIdBytes(quint64 a_id)
{
    QByteArray bytes(8, '\0');
    qToLittleEndian(a_id, bytes.data());
    return bytes;
}

// Bob signing on, with the reports of the sign-on kept.
class MrimOfflineTest : public MrimMessagingTest
{
protected:
    // Only starts the sign-on and returns at once; the caller has to wait for the call it is
    // interested in.
    MrimSession& bobSigningOn()
    {
        MrimSession& made = session(kOfflineBob, QStringLiteral("bobsecret"));
        made.connection->setStatus(ContactStatus::Online, 1);
        return made;
    }

    void signOff(MrimSession& a_session)
    {
        // Cleared before the change, so what is heard from here on belongs to the sign-off or to
        // what follows it.
        a_session.account.calls.clear();
        a_session.connection->setStatus(ContactStatus::Offline, 2);
        // A failing ASSERT_TRUE returns from this helper only; the calling test records the
        // failure but goes on.
        ASSERT_TRUE(eventWait::until([&] { return a_session.heardState(csDisconnected); }));
    }
};

using OfflineLayout = NSandbox::NMrim::CMrimStandIn::OfflineLayout;

class MrimOfflineLayoutTest : public MrimOfflineTest, public testing::WithParamInterface<OfflineLayout>
{
};

TEST_P(MrimOfflineLayoutTest, AMessageToAnOfflineUserArrivesAtTheNextSignOnOnce)
{
    // Chosen before anything is stored, so it holds for the storing as well as for the delivery.
    m_standIn.setOfflineLayout(GetParam());
    MrimSession& annSession = ann();
    annSession.connection->sendMessage(
        kOfflineBob, { { QStringLiteral("text/plain"), utf16(QStringLiteral("пока тебя не было")) } }, 3);
    // Waiting for the report makes sure the server has taken the message before Bob signs on.
    // Otherwise he might be online in time to get it directly, and nothing would be stored.
    ASSERT_TRUE(waitForCall(annSession, QStringLiteral("onMessageSended")));

    MrimSession& bobSession = bobSigningOn();
    ASSERT_TRUE(waitForCall(bobSession, QStringLiteral("onMessageReceived")));
    EXPECT_EQ(QStringList { messageHeard(kOfflineAnn, QStringLiteral("пока тебя не было")) },
        callsNamed(bobSession, QStringLiteral("onMessageReceived")));
    // Ann signed on first, so Bob's packets are on connection 1. The message is the first one
    // stored, hence the id 1 below.
    ASSERT_TRUE(eventWait::until([&] { return !sent(1, 0x101E).isEmpty(); }));
    EXPECT_EQ(offlineIdBytes(1).toHex(), sent(1, 0x101E).first().body.toHex());
    // Bob's store must be empty before he signs off; a deletion still under way could let the
    // second sign-on deliver the message again.
    ASSERT_TRUE(eventWait::until([&] { return m_standIn.offlineTexts(kOfflineBob).isEmpty(); }));

    signOff(bobSession);
    bobSession.connection->setStatus(ContactStatus::Online, 4);
    ASSERT_TRUE(waitForCall(bobSession, QStringLiteral("onContactListLoaded")));
    // A message after the list shows that nothing else came with it.
    m_standIn.injectMessage(kOfflineAnn, kOfflineBob, QStringLiteral("marker"));
    // signOff cleared the earlier calls, so an offline message delivered a second time would stand
    // beside the marker and break the comparison.
    ASSERT_TRUE(waitForCall(bobSession, QStringLiteral("onMessageReceived")));
    EXPECT_EQ(QStringList { messageHeard(kOfflineAnn, QStringLiteral("marker")) },
        callsNamed(bobSession, QStringLiteral("onMessageReceived")));
}

INSTANTIATE_TEST_SUITE_P(Layouts, MrimOfflineLayoutTest,
    testing::Values(OfflineLayout::Plain, OfflineLayout::Multipart, OfflineLayout::Mail),
    [](testing::TestParamInfo<OfflineLayout> const& a_info) {
        return std::string(a_info.param == OfflineLayout::Plain ? "Plain"
                : a_info.param == OfflineLayout::Multipart      ? "Multipart"
                                                                : "Mail");
    });

// A text whose sender cannot be handed over stays on the server, with a
// warning naming it; the valid message after it is passed on and deleted.
TEST_F(MrimOfflineTest, AMessageWithoutAnMrimSenderIsKeptOnTheServer)
{
    // Begins with a header line of its own, so a From line can simply be put in front, as the next
    // two injections do.
    QByteArray const body = "Content-Type: text/plain; charset=UTF-16LE\n\n" + utf16(QStringLiteral("hi")).toBase64();
    quint64 const withoutFrom = m_standIn.injectOffline(kOfflineBob, body);
    quint64 const notAnAddress = m_standIn.injectOffline(kOfflineBob, "From: nobody\n" + body);
    quint64 const valid = m_standIn.injectOffline(kOfflineBob, "From: ann@mail.ru\n" + body);

    // qInstallMessageHandler takes a plain function pointer, so the lambda cannot capture and
    // needs a static list. That list outlives a run of the test and is therefore cleared first.
    static QStringList warnings;
    warnings.clear();
    QtMessageHandler const previous
        = qInstallMessageHandler([](QtMsgType a_type, QMessageLogContext const&, QString const& a_text) {
              if (a_type == QtWarningMsg)
                  warnings << a_text;
          });
    MrimSession& bobSession = bobSigningOn();
    bool const heard = waitForCall(bobSession, QStringLiteral("onMessageReceived"));
    // Restored before the assertion on heard, because a failing ASSERT_TRUE leaves the test at
    // once and would keep this handler installed for the tests after it.
    qInstallMessageHandler(previous);
    ASSERT_TRUE(heard);
    EXPECT_EQ(QStringList { messageHeard(kOfflineAnn, QStringLiteral("hi")) },
        callsNamed(bobSession, QStringLiteral("onMessageReceived")));
    ASSERT_TRUE(eventWait::until([&] { return !sent(0, 0x101E).isEmpty(); }));
    QList<WirePacket> const deletions = sent(0, 0x101E);
    ASSERT_EQ(1, deletions.size());
    EXPECT_EQ(offlineIdBytes(valid).toHex(), deletions.first().body.toHex());
    EXPECT_EQ(2, m_standIn.offlineTexts(kOfflineBob).size());
    // The id is matched in hexadecimal without padding. The blank at the end of the pattern keeps
    // 1 from matching a longer id such as 1a.
    for (quint64 const kept : { withoutFrom, notAnAddress })
        EXPECT_EQ(1, warnings.filter(QStringLiteral("offline message %1 ").arg(kept, 0, 16)).size())
            << warnings.join('\n').toStdString();
}

// How the lines of an offline text decode.
struct OfflineText
{
    char const* name;
    QString text;
    // Empty when the From line gives no usable sender, even though the text still decodes.
    QString sender;
    QString decoded;
};

class MrimOfflineTextTest : public testing::TestWithParam<OfflineText>
{
};

TEST_P(MrimOfflineTextTest, Decodes)
{
    OfflineText const& layout = GetParam();
    MrimOfflineText const decoded = decodeOfflineText(layout.text);
    EXPECT_EQ(layout.sender, decoded.sender);
    EXPECT_EQ(layout.decoded, decoded.text);
}

// The bytes 68 00 69 00 are "hi" in UTF-16LE, which gives aABpAA== in base64.
QString const kOfflineHiBase64 = QString::fromLatin1(QByteArray::fromHex("68006900").toBase64());

// The less obvious cases: a second colon and blank in a From line empties the sender, and two From
// lines are joined, A and B giving AB. Without a charset, or when the base64 yields nothing as
// with "!!!", the body is passed on undecoded and keeps the line feed in front of it, hence
// "\nraw". With several parts the plain text is taken and the HTML left out. Carriage returns
// before line feeds make no difference.
INSTANTIATE_TEST_SUITE_P(Layouts, MrimOfflineTextTest,
    testing::Values(
        OfflineText { "SinglePart",
            "From: s@mail.ru\nContent-Type: text/plain; charset=UTF-16LE\n\n" + kOfflineHiBase64, "s@mail.ru", "hi" },
        OfflineText { "SecondSeparatorIgnored",
            "From: a@mail.ru: x\nContent-Type: text/plain; charset=UTF-16LE\n\n" + kOfflineHiBase64, "", "hi" },
        OfflineText { "FromLinesJoined",
            "From: A\nFrom: B\nContent-Type: text/plain; charset=UTF-16LE\n\n" + kOfflineHiBase64, "AB", "hi" },
        OfflineText { "NoCharsetPassesTheBody", "From: A\nContent-Type: text/plain\n\nraw", "A", "\nraw" },
        OfflineText { "NoEmptyLine", "From: A\nContent-Type: text/plain; charset=UTF-16LE", "A", "" },
        OfflineText { "Multipart",
            "From: A\nContent-Type: multipart/alternative; boundary=B1\n--B1\nContent-Type: text/plain; "
            "charset=UTF-16LE\n\n"
                + kOfflineHiBase64 + "\n--B1\nContent-Type: text/html\n\nPGI+\n--B1--",
            "A", "hi" },
        OfflineText { "CarriageReturnsBeforeLineFeeds",
            "From: A\r\nContent-Type: text/plain; charset=UTF-16LE\r\n\r\n" + kOfflineHiBase64, "A", "hi" },
        OfflineText { "RealServerMail",
            "From: ann@mail.ru\r\nDate: Fri, 18 Dec 2026 00:44:33 GMT\r\nX-MRIM-Flags: 00100000\r\nContent-Type: "
            "text/plain; charset=UTF-16LE\r\nContent-Transfer-Encoding: base64\r\n\r\n"
                + kOfflineHiBase64 + "\r\n",
            "ann@mail.ru", "hi" },
        OfflineText { "NothingDecodedPassesTheBody", "From: A\nContent-Type: text/plain; charset=UTF-16LE\n\n!!!", "A",
            "\n!!!" }),
    [](testing::TestParamInfo<OfflineText> const& a_info) { return std::string(a_info.param.name); });

} // namespace
