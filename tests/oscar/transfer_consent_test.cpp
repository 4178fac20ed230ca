// The sender serves only the recipient: nothing before the acceptance has
// come through the server, nothing to another address, nothing by the
// order of connections, nothing to a peer that does not give the offer's
// cookie back.
#include "oscar/fakes/transferbytes.h"
#include "oscar/fakes/transfersession.h"

#include "oftpeer.h"
#include "putfilerequest.h"
#include "wire.h"
#include <zyl/network/timescale.h>

#include <QTcpSocket>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <vector>

using namespace NZylNetwork;
using namespace NZylNetwork::NOscar;
using namespace transferbytes;
using sandbox::oftpeer::Answer;
using sandbox::oftpeer::OftPeer;

namespace {

QHostAddress const kElsewhere(QStringLiteral("127.0.0.2"));

class TransferConsentTest : public TransferSessionTest
{
protected:
    // Ann's offer of one file of a_content to Bob, and where it listens.
    TransferWatch* offerFromAnn(QByteArray const& a_content)
    {
        int const before = rendezvousFrom(kAnn).size();
        TransferWatch* const watch = sendFromAnn({ writeFile(QStringLiteral("out/a.bin"), a_content) });
        if (!watch || !waitFor([&] { return rendezvousFrom(kAnn).size() > before; }))
            return nullptr;
        QByteArray const proposal = rendezvousFrom(kAnn).constLast();
        m_address = QHostAddress(be32(blockValue(proposal, 0x0003)));
        m_port = be16(blockValue(proposal, 0x0005));
        return watch;
    }

    // A peer once it is connected, or closed already.
    OftPeer* connectPeer(Answer a_answer, QHostAddress const& a_from = {})
    {
        m_peers.push_back(std::make_unique<OftPeer>(sandbox::oftpeer::Script { a_answer, 0, 0 }));
        m_peers.back()->connectTo(m_address, m_port, a_from);
        OftPeer* const peer = m_peers.back().get();
        return waitFor([&] { return peer->isConnected() || peer->wasClosed(); }) ? peer : nullptr;
    }

    // As the server gives it, with the address Bob connects from.
    void acceptAsBob(TransferWatch* a_watch)
    {
        quint32 const bob = QHostAddress(QHostAddress::LocalHost).toIPv4Address();
        m_bos.messaging().injectRendezvous(kBob, kAnn, a_watch->request->cookie(),
            acceptBlock(a_watch->request->cookie()) + sandbox::oscar::tlv(0x0004, sandbox::oscar::u32(bob)));
    }

    // The connections Ann's transfer holds unserved.
    static int heldBy(TransferWatch* a_watch)
    {
        return int(a_watch->request->findChildren<QTcpSocket*>(QString(), Qt::FindDirectChildrenOnly).size());
    }

    QHostAddress m_address;
    quint16 m_port = 0;
    std::vector<std::unique_ptr<OftPeer>> m_peers;
};

TEST_F(TransferConsentTest, AStrangerConnectedBeforeTheAcceptanceGetsNothingAndTheRecipientGetsTheFile)
{
    ASSERT_TRUE(goOnline(m_ann));
    ASSERT_TRUE(goOnline(m_bob));
    // The server tells Ann where Bob's acceptance came from.
    m_bos.messaging().setSenderAddress(QHostAddress(QHostAddress::LocalHost).toIPv4Address());
    QByteArray const content(5000, 's');
    TransferWatch* const ann = offerFromAnn(content);
    TransferWatch* const bob = offered(m_bob);
    ASSERT_TRUE(ann && bob && bob->request);
    OftPeer* const stranger = connectPeer(Answer::Acknowledge, kElsewhere);
    ASSERT_TRUE(stranger);

    bob->request->accept(folder(QStringLiteral("in")));
    ASSERT_TRUE(waitFor([&] { return ann->completed && bob->completed; }));
    EXPECT_FALSE(ann->failed || bob->failed);
    EXPECT_EQ(content, readFile(m_dir.filePath(QStringLiteral("in/a.bin"))));
    EXPECT_TRUE(waitFor([&] { return stranger->wasClosed(); }));
    EXPECT_TRUE(stranger->frames().isEmpty());
    EXPECT_TRUE(stranger->data().isEmpty());
}

// At the acceptance the one peer at the recipient's address gets the
// prompt; one that answers it with another cookie, or not at all, is
// closed, and the next connection is served from the start.
TEST_F(TransferConsentTest, APeerThatDoesNotGiveTheCookieBackIsClosedAndTheListenerWaitsOn)
{
    ASSERT_TRUE(goOnline(m_ann));
    QByteArray const content(5000, 'c');
    TransferWatch* const ann = offerFromAnn(content);
    ASSERT_TRUE(ann && ann->request);
    OftPeer* const guesser = connectPeer(Answer::WrongCookie);
    ASSERT_TRUE(guesser);
    ASSERT_TRUE(waitFor([&] { return heldBy(ann) == 1; }));
    acceptAsBob(ann);

    ASSERT_TRUE(waitFor([&] { return guesser->wasClosed(); }));
    EXPECT_EQ(1, guesser->frames().size());
    EXPECT_TRUE(guesser->data().isEmpty());

    setTimeScale(0.01);
    OftPeer* const silent = connectPeer(Answer::Silence);
    ASSERT_TRUE(silent);
    ASSERT_TRUE(waitFor([&] { return silent->wasClosed(); }));
    EXPECT_TRUE(silent->data().isEmpty());
    setTimeScale(1);

    OftPeer* const recipient = connectPeer(Answer::Acknowledge);
    ASSERT_TRUE(recipient);
    ASSERT_TRUE(waitFor([&] { return ann->completed || ann->failed; }));
    EXPECT_TRUE(ann->completed);
    EXPECT_EQ(content, recipient->data());
    EXPECT_EQ(quint64(content.size()), ann->lastTotalDone);
}

TEST_F(TransferConsentTest, WaitingConnectionsAreBoundedAndTheOfferEndsAfterItsTime)
{
    ASSERT_TRUE(goOnline(m_ann));
    TransferWatch* const ann = offerFromAnn("abc");
    ASSERT_TRUE(ann);
    int const surplus = 2;
    std::vector<OftPeer*> waiting;
    for (int count = 0; count < CPutFileRequest::kMaxWaitingPeers + surplus; ++count) {
        waiting.push_back(connectPeer(Answer::Acknowledge));
        ASSERT_TRUE(waiting.back());
    }
    // The recipient may be among the first: the newer are turned away, the
    // others wait, told nothing.
    ASSERT_TRUE(waitFor([&] { return waiting.back()->wasClosed(); }));
    for (std::size_t index = 0; index < waiting.size(); ++index) {
        EXPECT_EQ(int(index) >= CPutFileRequest::kMaxWaitingPeers, waiting.at(index)->wasClosed()) << index;
        EXPECT_TRUE(waiting.at(index)->frames().isEmpty()) << index;
    }
    EXPECT_FALSE(ann->failed);

    // Each waits for so long, the offer for so long, and then the listener
    // is gone.
    setTimeScale(0.01);
    TransferWatch* const timed = offerFromAnn("abc");
    ASSERT_TRUE(timed);
    OftPeer* const idle = connectPeer(Answer::Acknowledge);
    ASSERT_TRUE(idle);
    EXPECT_TRUE(waitFor([&] { return idle->wasClosed(); }));
    EXPECT_TRUE(idle->frames().isEmpty());
    ASSERT_TRUE(waitFor([&] { return timed->failed; }));
    QTcpSocket late;
    late.connectToHost(m_address, m_port);
    EXPECT_FALSE(late.waitForConnected(5000));
    EXPECT_EQ(QAbstractSocket::ConnectionRefusedError, late.error());
}

// Strangers connect before or after Bob's client, which connects first
// and accepts second, and before its acceptance has come through the
// server; a stranger before Bob may fill the waiting list so that Bob's
// connection is turned away.
struct StrangerCase
{
    char const* name;
    // Whether Bob's presence gives Ann his address; whether the server
    // gives the address Bob's acceptance came from.
    bool addressKnown;
    bool acceptanceAddress;
    // Shown in Bob's presence in place of the one he connects from.
    char const* shownAddress;
    // Strangers from Bob's address and from elsewhere, and whether they
    // connect before Bob's client; how many of them leave after it.
    int fromBobsAddress;
    int fromElsewhere;
    bool beforeBob;
    int leaving;
    // Whether the files go through a relay Ann proposes.
    bool viaRelay;
};

void PrintTo(StrangerCase const& a_case, std::ostream* a_out)
{
    *a_out << a_case.name;
}

int const kFill = CPutFileRequest::kMaxWaitingPeers;

class TransferStrangerTest : public TransferConsentTest, public testing::WithParamInterface<StrangerCase>
{
protected:
    void connectStrangers(StrangerCase const& a_run)
    {
        for (int count = 0; count < a_run.fromBobsAddress + a_run.fromElsewhere; ++count) {
            QHostAddress const from
                = count < a_run.fromBobsAddress ? QHostAddress(QHostAddress::LocalHost) : kElsewhere;
            m_strangers.push_back(connectPeer(Answer::Acknowledge, from));
            ASSERT_TRUE(m_strangers.back());
        }
    }
    int turnedAway() const
    {
        return int(
            std::count_if(m_strangers.begin(), m_strangers.end(), [](OftPeer* a_peer) { return a_peer->wasClosed(); }));
    }

    std::vector<OftPeer*> m_strangers;
};

// No wait of Ann's is scaled down: the transfer must not end by a timeout.
TEST_P(TransferStrangerTest, TheRecipientGetsTheFileAndNoStrangerWhateverTheOrder)
{
    StrangerCase const& run = GetParam();
    m_bos.messaging().setUserAddressesShown(run.addressKnown);
    if (run.shownAddress)
        m_bos.messaging().setShownAddress(QHostAddress(QString::fromLatin1(run.shownAddress)).toIPv4Address());
    if (run.acceptanceAddress)
        m_bos.messaging().setSenderAddress(QHostAddress(QHostAddress::LocalHost).toIPv4Address());
    ASSERT_TRUE(goOnline(m_ann));
    ASSERT_TRUE(goOnline(m_bob));
    if (run.addressKnown) {
        ASSERT_TRUE(waitFor([&] { return m_ann->connection->contactAddress(kBob) != 0; }));
    }
    m_bos.messaging().setAcceptsHeld(true);
    QByteArray const content(20000, 'r');
    TransferWatch* const ann = offerFromAnn(content);
    TransferWatch* const bob = offered(m_bob);
    ASSERT_TRUE(ann && bob && bob->request);
    int const strangers = run.fromBobsAddress + run.fromElsewhere;
    if (run.beforeBob) {
        connectStrangers(run);
        ASSERT_TRUE(waitFor([&] { return heldBy(ann) + turnedAway() == strangers; }));
    }
    bob->request->accept(folder(QStringLiteral("in")));
    ASSERT_TRUE(waitFor([&] { return m_bos.messaging().heldAccepts() == 1; }));
    if (!run.beforeBob) {
        ASSERT_TRUE(waitFor([&] { return heldBy(ann) == 1; }));
        connectStrangers(run);
        ASSERT_TRUE(waitFor([&] { return heldBy(ann) + turnedAway() == 1 + strangers; }));
    }
    int const held = heldBy(ann);
    for (int count = 0; count < run.leaving; ++count)
        m_strangers.at(std::size_t(count))->leave();
    ASSERT_TRUE(waitFor([&] { return heldBy(ann) == held - run.leaving; }));
    m_bos.messaging().releaseAccepts();

    // Bob's client, turned away, waits for the relay and says nothing of it.
    ASSERT_TRUE(waitFor([&] { return (ann->completed && bob->completed) || ann->failed || bob->failed; }));
    EXPECT_FALSE(ann->failed || bob->failed);
    EXPECT_EQ(content, readFile(m_dir.filePath(QStringLiteral("in/a.bin"))));
    EXPECT_EQ(run.viaRelay ? 1 : 0, m_proxy.relays());
    for (OftPeer* const stranger : m_strangers) {
        EXPECT_TRUE(waitFor([&] { return stranger->wasClosed(); }));
        EXPECT_TRUE(stranger->frames().isEmpty());
        EXPECT_TRUE(stranger->data().isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(Orders, TransferStrangerTest,
    testing::Values(StrangerCase { "NoAddressGiven", false, false, nullptr, 0, 1, false, 0, true },
        StrangerCase { "FromTheRecipientsAddress", true, false, nullptr, 1, 0, false, 0, true },
        StrangerCase { "AFloodFromElsewhere", true, false, nullptr, 0, kFill + 1, false, 0, false },
        StrangerCase {
            "OneFromTheAddressTheRestFromElsewhereFirst", true, false, nullptr, 1, kFill - 1, true, 0, true },
        StrangerCase { "TheListFilledFromTheAddressFirst", true, false, nullptr, kFill, 0, true, 0, true },
        StrangerCase {
            "TheListFilledFromTheAddressFirstAndLeftButOne", true, false, nullptr, kFill, 0, true, kFill - 1, true },
        StrangerCase {
            "TheListFilledFromElsewhereFirstAddressAtTheAcceptance", false, true, nullptr, 0, kFill, true, 0, true },
        StrangerCase {
            "BobConnectsFromAnotherAddressThanHisPresenceShows", true, false, "127.0.0.3", 0, 0, true, 0, true }),
    [](testing::TestParamInfo<StrangerCase> const& a_info) { return std::string(a_info.param.name); });

} // namespace
