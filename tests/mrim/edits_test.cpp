#include "fakes/messaging_fixture.h"
#include "mailrucontactlist.h"
#include "requests/rostereditquery.h"
#include "rostereditcoder.h"
#include "support/event_wait.h"

#include <QPointer>

#include <functional>

using NSandbox::NMrim::lps;
using NSandbox::NMrim::ul;
using NSandbox::NMrim::WirePacket;

namespace {

QString const kEditsDan = QStringLiteral("dan@mail.ru");
QString const kEditsFay = QStringLiteral("fay@mail.ru");

// Dan, whose list holds the groups 0 to 4 and Fay in group 0.
class MrimEditsTest : public MrimMessagingTest
{
protected:
    // The base constructor has already loaded the default world, so Dan joins its users. He has to
    // be there before a session signs on as him.
    MrimEditsTest()
    {
        NSandbox::NMrim::MrimUser dan;
        dan.address = kEditsDan;
        dan.password = QStringLiteral("d");
        dan.groups = QStringList { "G0", "G1", "G2", "G3", "G4" };
        dan.contacts << NSandbox::NMrim::MrimContact { kEditsFay, 0, QStringLiteral("Fay"), false };
        m_standIn.world().users << dan;
    }

    MrimSession& dan() { return signedOn(kEditsDan, QStringLiteral("d")); }
};

// Both kinds of add end in this. The text is taken from the coder itself, so the tests fix its
// place in the packet and not its wording.
QByteArray const kEditsAddTail
    = ul(0) + lps(QByteArray(NZylNetwork::NMailRu::CRosterEditCoder::kAddAuthorizationText)) + ul(0);

// Fay's entry as a modify writes it, with the flags given.
QByteArray fayModified(quint32 a_flags)
{
    // The first 20 is Fay's id, which the account sees as mailRuId. The closing empty string is
    // four bytes of length and nothing more; the phone edit in the table chops off those four and
    // puts a number there.
    return ul(20) + ul(a_flags) + ul(20) + lps(QByteArray("fay@mail.ru")) + lps(QStringLiteral("Fay"), true) + ul(0)
        + lps(QByteArray());
}

// One edit: what it writes and what the account hears once it is answered.
struct Edit
{
    char const* name;
    std::function<void(IConnection*)> run;
    quint32 command;
    QByteArray body;
    // The answer the stand-in is scripted to give, else the world's.
    QByteArray scriptedAck;
    // In full and in order, counted from the end of the sign-on, because signedOn() clears the
    // calls recorded before it returns.
    QStringList heard;
};

class MrimEditTest : public MrimEditsTest, public testing::WithParamInterface<Edit>
{
};

TEST_P(MrimEditTest, WritesTheEntryAndReportsTheAnsweredChange)
{
    Edit const& edit = GetParam();
    // An answer carries the number after its command's: a removal sent as 0x101B is answered as
    // 0x101C.
    if (!edit.scriptedAck.isEmpty())
        m_standIn.answer(edit.command, { { edit.command + 1, edit.scriptedAck } });
    MrimSession& danSession = dan();
    edit.run(danSession.connection);
    // Either verdict ends the wait, so an edit that fails unexpectedly shows up in the comparison
    // of calls and not as a timeout.
    ASSERT_TRUE(eventWait::until([&] {
        return !callsNamed(danSession, "onSuccess").isEmpty() || !callsNamed(danSession, "onError").isEmpty();
    }));
    QList<WirePacket> const written = sent(0, edit.command);
    ASSERT_EQ(1, written.size());
    // Compared as hex so that a mismatch prints readable bytes.
    EXPECT_EQ(edit.body.toHex(), written.first().body.toHex());
    EXPECT_EQ(edit.heard, danSession.heard());
}

// For a group, the top byte of the flags is its number and the low byte is 2, plus 1 for a
// removal: adding the sixth group gives 0x05000002, removing group 4 gives 0x04000003. A contact's
// removal sets the same 1. In the last entry the scripted answer is 1 in place of 0, so the
// account hears an error and no change to its list.
INSTANTIATE_TEST_SUITE_P(Edits, MrimEditTest,
    testing::Values(
        Edit { "AddGroup", [](IConnection* a_connection) { a_connection->addGroup(QStringLiteral("Новая"), 51); },
            0x1019, ul(0x05000002) + ul(0) + lps(QByteArray()) + lps(QStringLiteral("Новая"), true) + kEditsAddTail, {},
            { "onGroupAdded(5, {caption: Новая}, 0)", "onSuccess(51)" } },
        Edit { "RenameGroup",
            [](IConnection* a_connection) {
                // The new caption comes first and the current one second; only the new one is
                // expected in the packet.
                a_connection->renameGroup(3, QStringLiteral("Дом"), QStringLiteral("G3"), 52);
            },
            0x101B, ul(3) + ul(0x03000002) + ul(0) + lps(QByteArray()) + lps(QStringLiteral("Дом"), true) + ul(0), {},
            { "onGroupUpdated(3, {caption: Дом}, 0)", "onSuccess(52)" } },
        Edit { "RemoveGroup", [](IConnection* a_connection) { a_connection->removeGroup(4, 53); }, 0x101B,
            ul(4) + ul(0x04000003) + ul(0) + lps(QByteArray()) + lps(QStringLiteral("G4"), true) + ul(0), {},
            { "onGroupRemoved(4, 0)", "onSuccess(53)" } },
        Edit { "AddContact",
            [](IConnection* a_connection) {
                // The scripted answer holds status 0 and the id 25. The contact is reported first
                // without properties, then updated with the id the server gave it.
                a_connection->addContact(QStringLiteral("eve@mail.ru"), 1, 54, QStringLiteral("Eve"));
            },
            0x1019, ul(0) + ul(0) + lps(QByteArray("eve@mail.ru")) + lps(QStringLiteral("Eve"), true) + kEditsAddTail,
            ul(0) + ul(25),
            { "onContactAdded(eve@mail.ru, 1, {}, 0)",
                "onContactUpdated(eve@mail.ru, {caption: Eve, maGroupId: 1, mailRuId: 25}, 0)", "onSuccess(54)" } },
        Edit { "MoveContact",
            [](IConnection* a_connection) { a_connection->moveContact(QStringLiteral("fay@mail.ru"), 2, 0, 55); },
            0x101B, fayModified(0), {}, { "onContactMoved(fay@mail.ru, 0, 2, 0)", "onSuccess(55)" } },
        Edit { "RemoveContact",
            [](IConnection* a_connection) { a_connection->removeContact(QStringLiteral("fay@mail.ru"), 0, 56); },
            0x101B, fayModified(1), {}, { "onContactRemoved(fay@mail.ru, 0, 0)", "onSuccess(56)" } },
        Edit { "ModifyThePhoneOnly",
            [](IConnection* a_connection) {
                // Only the phone is passed in, yet the packet repeats the flags, address and name:
                // a modify writes the whole entry, so what did not change has to be filled in from
                // the list.
                a_connection->modifyContact(
                    QStringLiteral("fay@mail.ru"), { { QStringLiteral("phoneNumber"), QStringLiteral("+7495") } }, 58);
            },
            0x101B, fayModified(0).chopped(4) + lps(QByteArray("+7495")), {},
            { "onContactUpdated(fay@mail.ru, {caption: Fay, maClient: , maGroupId: 0, maIntFlags: 0, maStatus: 0, "
              "mailRuId: 20, phoneNumber: +7495}, 0)",
                "onSuccess(58)" } },
        Edit { "RefusedByTheServer",
            [](IConnection* a_connection) { a_connection->removeContact(QStringLiteral("fay@mail.ru"), 0, 57); },
            0x101B, fayModified(1), ul(1), { "onError(57, 16)" } }),
    [](testing::TestParamInfo<Edit> const& a_info) { return std::string(a_info.param.name); });

TEST_F(MrimEditsTest, AnEditThatCannotBeSentFailsAndWritesNothing)
{
    // Uses session() and not dan(), because the first edit has to meet a connection that is still
    // signing on.
    MrimSession& signingOn = session(kEditsDan, QStringLiteral("d"));
    signingOn.connection->setStatus(ContactStatus::Online, 1);
    // No event loop turn lies between setStatus() and this call, so the sign-on cannot have
    // finished; the error is expected before addGroup() returns.
    signingOn.connection->addGroup(QStringLiteral("early"), 61);
    EXPECT_EQ(QStringList { "onError(61, 16)" }, callsNamed(signingOn, "onError")) << "while signing on";
    ASSERT_TRUE(waitForCall(signingOn, "onContactListLoaded"));

    signingOn.account.calls.clear();
    // The target group comes before the source: this asks to move Fay from 3 to 2, while she is in
    // 0.
    signingOn.connection->moveContact(kEditsFay, 2, 3, 62);
    EXPECT_EQ(QStringList { "onError(62, 16)" }, signingOn.heard()) << "Fay is not in group 3";
    signingOn.connection->addContact(kEditsFay, 0, 63, QStringLiteral("Fay"));
    // The calls were last cleared before edit 62, so mid(1) skips that edit's error.
    EXPECT_EQ(QStringList { "onError(63, 16)" }, callsNamed(signingOn, "onError").mid(1)) << "already in group 0";

    auto* const unchosen = new NZylNetwork::NMailRu::CRosterEditQuery(signingOn.connection);
    QPointer<NZylNetwork::NMailRu::CRosterEditQuery> const watched = unchosen;
    unchosen->launch();
    // The query must outlive launch(), even though it ends inside it, or the two checks below
    // would read a deleted object.
    ASSERT_TRUE(watched);
    EXPECT_TRUE(unchosen->hasEnded());
    EXPECT_EQ(NZylNetwork::NErrors::InvalidArguments, unchosen->lastError()) << "no edit was chosen";

    // A message after them: once it is there, so would the edits be.
    signingOn.connection->sendMessage(QStringLiteral("echo@mail.ru"), { { QStringLiteral("text/plain"), "x" } }, 64);
    ASSERT_TRUE(eventWait::until([&] { return !sent(0, 0x1008).isEmpty(); }));
    EXPECT_TRUE(sent(0, 0x1019).isEmpty());
    EXPECT_TRUE(sent(0, 0x101B).isEmpty());
}

// A server exists that never answers a removal: the edit fails in time and
// Fay stays in the mirror, so that the account's list and the server's agree.
TEST_F(MrimEditsTest, ARemovalTheServerNeverAnswersFailsAndChangesNothing)
{
    m_standIn.setRemovalUnanswered(true);
    MrimSession& danSession = dan();
    // Only intervals started from here on are shortened, so this comes after the sign-on, which
    // keeps its full deadlines, and before the removal, whose deadline is the one awaited.
    shortenIntervals();
    danSession.connection->removeContact(kEditsFay, 0, 71);
    ASSERT_TRUE(waitForCall(danSession, "onError"));
    EXPECT_EQ(QStringList { "onError(71, 16)" }, danSession.heard());
    EXPECT_EQ(1, sent(0, 0x101B).size());
    ASSERT_TRUE(danSession.connection->contactList());
    EXPECT_TRUE(danSession.connection->contactList()->findContactItem(kEditsFay, 0));
}

// The account may edit as soon as it hears that it is online, while the
// server's list is still on its way: the edit waits for it.
TEST_F(MrimEditsTest, AnEditMadeBeforeTheListIsInWaitsForIt)
{
    MrimSession& signingOn = session(kEditsDan, QStringLiteral("d"));
    bool asked = false;
    signingOn.account.afterCall = [&](AccountCall const& a_call) {
        if (asked || a_call.name != QLatin1String("onStateChanged") || signingOn.connection->state() != csConnected)
            return;
        // Set before the removal, because the calls that the removal itself leads to come through
        // this hook as well and must not start a second one.
        asked = true;
        signingOn.connection->removeContact(kEditsFay, 0, 72);
    };
    signingOn.connection->setStatus(ContactStatus::Online, 1);
    ASSERT_TRUE(waitForCall(signingOn, "onContactRemoved")) << signingOn.heard().join(' ').toStdString();
    EXPECT_TRUE(asked);
    // Leaves out the state changes and other sign-on reports. The list coming first shows that the
    // removal was held back, and its success is expected by the time the removal is heard, as
    // there is no further wait.
    QStringList const heard
        = callsAmong(signingOn, { "onContactListLoaded", "onContactRemoved", "onSuccess", "onError" });
    EXPECT_EQ((QStringList { "onContactListLoaded()", "onContactRemoved(fay@mail.ru, 0, 0)", "onSuccess(72)" }), heard);
}

} // namespace
