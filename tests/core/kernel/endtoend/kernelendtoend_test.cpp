/*
 * Runs the real core from the Zyl account down to fake connections, which record each call and let
 * a test play the server. A typical test brings both accounts online, loads their contact lists,
 * makes a server act, and then reads the recorded calls, signals, popups or messages. Much of the
 * work travels through posted events and timers, so events have to be processed, or waited for,
 * before results are read. Cookies start past 32 bits and time is scaled down, both for the whole
 * life of the kernel. The tests cover signing on, messages, lost connections, sending while
 * offline and floods of requests.
 */
#include "actionmanager.h"
#include "core/kernel/fakes/account_world.h"
#include "core/kernel/fakes/fake_smiles_plugin.h"
#include "core/kernel/fakes/zylaccount_signals.h"
#include "factory/messagefactory.h"
#include "messagepool/messagepool.h"
#include "support/test_application.h"
#include "zylcontact.h"
#include <weftline/application/monotonic_clock.h>
#include <weftline/application/time_seam.h>
#include <zyl/protocol/iaccountinternal.h>
#include <zyl/protocol/iconnection.h>

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Past 32 bits, so that a cookie cut short anywhere on its road shows.
constexpr quint64 kEndToEndCookiesAfter = quint64(1) << 32;
// The retry interval of 8 s runs in 8 ms.
constexpr double kEndToEndTimeScale = 0.001;

// The formats the fake connections declare while the test runs.
QHash<QString, QByteArray> const kEndToEndFormats { { QStringLiteral("text/plain"), QByteArrayLiteral("UTF-8") },
    { QStringLiteral("text/html"), QByteArrayLiteral("UTF-8") } };

// Declares kEndToEndFormats for its life; the plug-in outlives the test.
class EndToEndFormats
{
public:
    // Put before the accounts in the fixture, so that both formats are declared when their
    // connections are made.
    explicit EndToEndFormats(IFakeProtocolControl& a_control)
        : m_control(a_control)
    {
        m_control.setMimeTypes(kEndToEndFormats);
    }
    // Goes back to plain text alone, a fixed value and not what was set before, so that later
    // tests meet the plug-in in a known state.
    ~EndToEndFormats() { m_control.setMimeTypes({ { QStringLiteral("text/plain"), QByteArrayLiteral("UTF-8") } }); }
    // A copy would reset the formats when it died, while the original was still in use.
    EndToEndFormats(EndToEndFormats const&) = delete;
    EndToEndFormats& operator=(EndToEndFormats const&) = delete;

private:
    IFakeProtocolControl& m_control;
};

// The calls of one operation on a connection, oldest first.
QList<FakeCall> endToEndCalls(IFakeConnectionControl const& a_connection, QString const& a_operation)
{
    QList<FakeCall> found;
    for (FakeCall const& call : a_connection.calls()) {
        if (call.operation == a_operation)
            found.append(call);
    }
    return found;
}

// The kernel as the GUI and the plug-ins meet it: the real core with the
// fake protocol plug-in and the fake smiles plug-in with its empty table;
// the Zyl account "main" with the protocol accounts "100" and "200", all
// made by the factories.
class KernelEndToEndTest : public testing::Test
{
protected:
    // The members are complete by now, both accounts included, so the signals recorded from here
    // on do not cover their creation.
    KernelEndToEndTest()
    {
        Ptr<IPluginManager> const plugins = m_world.kernel.core->pluginManager();
        plugins->addPlugin(_new_ptr(new CFakeSmilesPlugin(plugins, CFakeSmilesPlugin::Empty)));
        recordConnectionSignals(m_zylAccount.get(), &m_signals);
    }

    // The Zyl account goes online and both connections sign on.
    void connectOnline()
    {
        // The status is chosen before connecting, and it is what each connection is asked for. The
        // request reaches the connections once posted events have run; it must be there before the
        // network is completed.
        m_zylAccount->setStatus(ContactStatus(ContactStatus::Online));
        m_zylAccount->connect();
        processPostedEvents();
        for (IFakeConnectionControl* connection : { &m_firstConnection, &m_secondConnection }) {
            // A failed assertion leaves this helper, not the test that called it.
            ASSERT_EQ(endToEndCalls(*connection, QStringLiteral("setStatus")).size(), 1);
            connection->completeNetwork();
            processPostedEvents();
        }
    }

    // Each server's list: "Друзья" with one contact.
    void loadLists()
    {
        // Both servers use group number 1 and the same caption: the number belongs to one account,
        // and the caption is what the merged group shares.
        QHash<QString, QVariant> const friends { { QStringLiteral("caption"), QStringLiteral("Друзья") } };
        m_firstConnection.account()->onGroupAdded(1, friends, 0);
        m_firstConnection.account()->onContactAdded(QStringLiteral("300"), 1, {}, 0);
        m_firstConnection.account()->onContactListLoaded();
        m_secondConnection.account()->onGroupAdded(1, friends, 0);
        m_secondConnection.account()->onContactAdded(QStringLiteral("400"), 1, {}, 0);
        m_secondConnection.account()->onContactListLoaded();
        processPostedEvents();
    }

    // Hands over the signals and empties the list, so the next call returns just what came since.
    QStringList takeSignals() { return std::exchange(m_signals, QStringList()); }

    // The order of these members matters. The cookies and the time scale come before the world, so
    // they hold while the kernel is built and until it is gone.
    NKernel::CActionManager::CScopedFirstCookie m_cookies { kEndToEndCookiesAfter };
    timeSeam::CScopedScale m_fastRetry { kEndToEndTimeScale };
    AccountWorld m_world;
    EndToEndFormats m_formats { *m_world.control };
    Ptr<NKernel::CZylAccount> m_zylAccount = m_world.kernel.zylAccount;
    Ptr<NKernel::CAccount> m_first = m_world.makeAccount(QStringLiteral("100"));
    // lastConnection means the connection made most recently, so this has to stand between the two
    // accounts; below the second one both references would name the same connection.
    IFakeConnectionControl& m_firstConnection = m_world.lastConnection();
    Ptr<NKernel::CAccount> m_second = m_world.makeAccount(QStringLiteral("200"));
    IFakeConnectionControl& m_secondConnection = m_world.lastConnection();
    QStringList m_signals;
};

TEST_F(KernelEndToEndTest, TwoAccountsConnectOnlineAndTheirListsMergeIntoOneGroup)
{
    connectOnline();
    for (IFakeConnectionControl* connection : { &m_firstConnection, &m_secondConnection }) {
        FakeCall const sent = endToEndCalls(*connection, QStringLiteral("setStatus")).value(0);
        EXPECT_EQ(sent.arguments, QVariantList { ContactStatus::Online });
        // A cookie cut to 32 bits would lose the 4294967296 it starts from and fail here.
        EXPECT_GT(sent.cookie, kEndToEndCookiesAfter);
    }
    EXPECT_EQ(m_first->state(), int(csConnected));
    EXPECT_EQ(m_second->state(), int(csConnected));
    QStringList const announced = takeSignals();
    EXPECT_EQ(announced.count("connected"), 1);
    // The Zyl account announces itself once, ahead of its accounts. Those are compared as a set,
    // since their order between themselves is left open.
    EXPECT_EQ(announced.first(), "connected");
    EXPECT_EQ(QSet<QString>(announced.cbegin() + 1, announced.cend()), (QSet<QString> { "up 100", "up 200" }));

    loadLists();
    QSet<Ptr<NKernel::CZylContactGroup>> const groups = m_zylAccount->allZylGroups();
    // Two server groups with one caption become one group holding both accounts, while the
    // contacts 300 and 400 stay two.
    ASSERT_EQ(groups.size(), 1);
    Ptr<NKernel::CZylContactGroup> const friends = *groups.cbegin();
    EXPECT_EQ(friends->caption(), QStringLiteral("Друзья"));
    EXPECT_EQ(friends->allAccounts(), (QSet<Ptr<NKernel::CAccount>> { m_first, m_second }));
    EXPECT_EQ(m_zylAccount->allZylContacts().size(), 2);
    EXPECT_EQ(friends->zylContactsCount(), 2);
}

TEST_F(KernelEndToEndTest, AMessageArrivesAndAnAnswerGoesOutWithItsWholeCookie)
{
    connectOnline();
    loadLists();
    NKernel::CMessagePool& pool = *m_world.kernel.core->_messagePool();
    // The spies are set up before the message comes in, or its signal would be missed.
    QSignalSpy created(&pool, &NKernel::CMessagePool::messageCreated);
    QSignalSpy delivered(&pool, &NKernel::CMessagePool::messageDelivered);

    m_firstConnection.account()->onMessageReceived(QStringLiteral("300"),
        { { QStringLiteral("msgText"), QStringLiteral("Привет\nмир").toUtf8() },
            { QStringLiteral("msgFomat"), QStringLiteral("text/plain") },
            { QStringLiteral("charset"), QStringLiteral("utf-8") } });
    ASSERT_TRUE(m_world.waitFor([&] { return created.count() == 1; }));
    Ptr<IMessage> const incoming = created.takeFirst().first().value<MessagePtr>();
    // The plain text arrives as the kernel's own markup, with the line break turned into a tag.
    EXPECT_EQ(incoming->formattedtext(), QStringLiteral("<mm><p>Привет<br>мир</p></mm>"));
    Ptr<NKernel::CContact> const sender = m_first->contact(QStringLiteral("300"));
    ASSERT_TRUE(sender);
    Ptr<NKernel::CZylContact> const zylContact = sender->_zylContact();
    ASSERT_TRUE(zylContact);
    // The contact that wrote is the one an answer goes to. That is why the answer below, addressed
    // to the Zyl contact, is expected on the first connection.
    EXPECT_EQ(zylContact->_defaultChild(), Ptr<NKernel::CTalker>(sender));

    Ptr<IMessage> const answer = pool.messageFactory()->createOutgoing(Ptr<IZylContact>(zylContact),
        QStringLiteral("<mm><p>Привет</p></mm>"), IMessageFactory::CreateMessageFlags(), CFlagsContainer());
    ASSERT_TRUE(m_world.waitFor([&] { return delivered.count() == 1; }));
    QList<FakeCall> const sent = endToEndCalls(m_firstConnection, QStringLiteral("sendMessage"));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.first().arguments.value(0), QVariant(QStringLiteral("300")));
    // The text goes out once for each declared format, here as plain text and as HTML.
    EXPECT_EQ(sent.first().arguments.value(1).toHash().size(), kEndToEndFormats.size());
    EXPECT_GT(sent.first().cookie, kEndToEndCookiesAfter);
    // The delivered message is the very one createOutgoing returned.
    EXPECT_EQ(delivered.first().first().value<MessagePtr>(), answer);
}

TEST_F(KernelEndToEndTest, AStatusReachesBothConnectionsAndADroppedOneComesBack)
{
    connectOnline();
    loadLists();
    takeSignals();
    m_zylAccount->setStatus(ContactStatus(ContactStatus::Away));
    processPostedEvents();
    for (IFakeConnectionControl* connection : { &m_firstConnection, &m_secondConnection })
        EXPECT_EQ(endToEndCalls(*connection, QStringLiteral("setStatus")).last().arguments,
            QVariantList { ContactStatus::Away });
    // Throws away earlier popups, so that the single one expected below can only come from the
    // drop.
    m_world.takePopups();

    // The count before the drop is the mark for the retry: the wait below ends when it is
    // exceeded.
    int const firstSends = endToEndCalls(m_firstConnection, QStringLiteral("setStatus")).size();
    m_firstConnection.loseConnection(12);
    processPostedEvents();
    QStringList const shown = m_world.takePopups();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.first().endsWith(QStringLiteral("потеряно."))) << shown.first().toStdString();
    // The second connection is still up, so the Zyl account as a whole does not go down.
    EXPECT_FALSE(takeSignals().contains("disconnected"));

    ASSERT_TRUE(m_world.waitFor(
        [&] { return endToEndCalls(m_firstConnection, QStringLiteral("setStatus")).size() > firstSends; }));
    // The retry asks for Away, the status in force at the drop, not for the Online it first signed
    // on with.
    EXPECT_EQ(endToEndCalls(m_firstConnection, QStringLiteral("setStatus")).last().arguments,
        QVariantList { ContactStatus::Away });
    m_firstConnection.completeNetwork();
    processPostedEvents();
    EXPECT_EQ(m_first->state(), int(csConnected));
    EXPECT_TRUE(takeSignals().contains("up 100"));

    // Both drop; the first one's retry is the clock that the second one,
    // told 13, misses.
    int const secondSends = endToEndCalls(m_secondConnection, QStringLiteral("setStatus")).size();
    int const againSends = endToEndCalls(m_firstConnection, QStringLiteral("setStatus")).size();
    // The second one is dropped first, so a retry of its own would be due no later than the first
    // one's. Once that has come, an unchanged count shows that none was made.
    m_secondConnection.loseConnection(13);
    m_firstConnection.loseConnection(12);
    ASSERT_TRUE(m_world.waitFor(
        [&] { return endToEndCalls(m_firstConnection, QStringLiteral("setStatus")).size() > againSends; }));
    processPostedEvents();
    EXPECT_EQ(endToEndCalls(m_secondConnection, QStringLiteral("setStatus")).size(), secondSends);
}

TEST_F(KernelEndToEndTest, ATextSentWhileEveryAccountIsDownFailsAndTheRetriesGoOn)
{
    connectOnline();
    loadLists();
    // The drop takes the contact out of its account's list.
    Ptr<NKernel::CContact> const contact = m_first->contact(QStringLiteral("300"));
    ASSERT_TRUE(contact);
    m_firstConnection.loseConnection(12);
    m_secondConnection.loseConnection(12);
    processPostedEvents();
    ASSERT_EQ(m_zylAccount->status(), ContactStatus(ContactStatus::Offline));
    int const sends = endToEndCalls(m_firstConnection, QStringLiteral("setStatus")).size();

    // Sending fails at once, before any event is processed, but it also makes the account ask to
    // sign on again.
    auto const outcome = watchResult(contact->sendMessage(Ptr<IMessage>()));
    EXPECT_TRUE(outcome->failed);
    processPostedEvents();
    // The account asks for the status the Zyl account wants, not for the
    // offline status it shows now, and keeps it.
    QList<FakeCall> const asked = endToEndCalls(m_firstConnection, QStringLiteral("setStatus")).mid(sends);
    ASSERT_FALSE(asked.isEmpty());
    EXPECT_EQ(asked.first().arguments, QVariantList { ContactStatus::Online });
    m_firstConnection.failSignOn(12);
    // One more than sends is the request just refused; passing that number takes a further retry.
    ASSERT_TRUE(m_world.waitFor(
        [&] { return endToEndCalls(m_firstConnection, QStringLiteral("setStatus")).size() > sends + 1; }));
    EXPECT_EQ(endToEndCalls(m_firstConnection, QStringLiteral("setStatus")).last().arguments,
        QVariantList { ContactStatus::Online });
}

TEST_F(KernelEndToEndTest, ASendersFloodOfRequestsIsTurnedAwayPastItsShareWhileOthersStillAsk)
{
    connectOnline();
    loadLists();
    QSignalSpy created(m_world.kernel.core->_messagePool().get(), &NKernel::CMessagePool::messageCreated);
    // The plug-in's list of answers may hold earlier ones, so those are counted and skipped later.
    int const answersBefore = m_world.control->requestAnswers().size();
    auto const offer
        = [](IFakeConnectionControl& a_connection, IConnectionRequest::RequestType a_type, QString const& a_from) {
              a_connection.offerRequest(
                  a_type, { { QStringLiteral("from"), a_from }, { QStringLiteral("reason"), QStringLiteral("?") } });
          };
    // Even numbers ask for authorization and odd ones offer files. The five that pass, 0 to 4, are
    // three authorizations and two offers, which leaves 47 to ignore and 48 to reject.
    for (int i = 0; i < 100; ++i)
        offer(m_firstConnection, i % 2 ? IConnectionRequest::IncomingFiles : IConnectionRequest::Authorization,
            QStringLiteral("300"));
    EXPECT_EQ(created.count(), 5);
    QStringList const answers = m_world.control->requestAnswers().mid(answersBefore);
    EXPECT_EQ(answers.size(), 95);
    // The file offers among them are refused: their sender waits for an answer.
    EXPECT_EQ(answers.count(QStringLiteral("ignore")), 47);
    // Matches any answer containing the word, whatever else it carries.
    EXPECT_EQ(answers.filter(QStringLiteral("reject")).size(), 48);

    // The share belongs to a sender and to incoming requests, so both of these pass though "300"
    // has used up its own.
    offer(m_secondConnection, IConnectionRequest::Authorization, QStringLiteral("400"));
    offer(m_firstConnection, IConnectionRequest::OutgoingFiles, QStringLiteral("300"));
    EXPECT_EQ(created.count(), 7) << "another sender, and the user's own offer, are not held back";

    // Moves the monotonic clock instead of sleeping; a minute is enough for the sender's share to
    // return.
    timeSeam::advanceMonotonic(std::chrono::minutes(1));
    offer(m_firstConnection, IConnectionRequest::Authorization, QStringLiteral("300"));
    EXPECT_EQ(created.count(), 8) << "the share comes back once the window has passed";
}

} // namespace
