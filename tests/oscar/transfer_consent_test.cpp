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

// After the acceptance a peer at the recipient's address gets the prompt;
// one that answers it with another cookie, or not at all, is closed, and
// the next connection is served from the start.
TEST_F(TransferConsentTest, APeerThatDoesNotGiveTheCookieBackIsClosedAndTheListenerWaitsOn)
{
    ASSERT_TRUE(goOnline(m_ann));
    QByteArray const content(5000, 'c');
    TransferWatch* const ann = offerFromAnn(content);
    ASSERT_TRUE(ann && ann->request);
    acceptAsBob(ann);

    OftPeer* const guesser = connectPeer(Answer::WrongCookie);
    ASSERT_TRUE(guesser);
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

// Strangers connect after Bob's client, which connects first and accepts
// second, and before its acceptance has come through the server.
struct StrangerCase
{
    char const* name;
    // Whether Bob's presence gives Ann his address.
    bool addressKnown;
    // Where the strangers connect from, and how many.
    char const* from;
    int strangers;
    // Whether the files go through a relay Ann proposes.
    bool viaRelay;
};

void PrintTo(StrangerCase const& a_case, std::ostream* a_out)
{
    *a_out << a_case.name;
}

class TransferStrangerTest : public TransferConsentTest, public testing::WithParamInterface<StrangerCase>
{
};

TEST_P(TransferStrangerTest, TheRecipientGetsTheFileAndNoStrangerWhateverTheOrder)
{
    StrangerCase const& run = GetParam();
    m_bos.messaging().setUserAddressesShown(run.addressKnown);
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
    bob->request->accept(folder(QStringLiteral("in")));
    ASSERT_TRUE(waitFor([&] { return m_bos.messaging().heldAccepts() == 1 && heldBy(ann) == 1; }));

    std::vector<OftPeer*> strangers;
    for (int count = 0; count < run.strangers; ++count) {
        strangers.push_back(connectPeer(Answer::Acknowledge, QHostAddress(QString::fromLatin1(run.from))));
        ASSERT_TRUE(strangers.back());
    }
    auto const turnedAway = [&] {
        return int(
            std::count_if(strangers.begin(), strangers.end(), [](OftPeer* a_peer) { return a_peer->wasClosed(); }));
    };
    ASSERT_TRUE(waitFor([&] { return heldBy(ann) + turnedAway() == 1 + run.strangers; }));
    m_bos.messaging().releaseAccepts();

    ASSERT_TRUE(waitFor([&] { return (ann->completed && bob->completed) || ann->failed || bob->failed; }));
    EXPECT_FALSE(ann->failed || bob->failed);
    EXPECT_EQ(content, readFile(m_dir.filePath(QStringLiteral("in/a.bin"))));
    EXPECT_EQ(run.viaRelay ? 1 : 0, m_proxy.relays());
    for (OftPeer* const stranger : strangers) {
        EXPECT_TRUE(waitFor([&] { return stranger->wasClosed(); }));
        EXPECT_TRUE(stranger->frames().isEmpty());
        EXPECT_TRUE(stranger->data().isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(Orders, TransferStrangerTest,
    testing::Values(StrangerCase { "NoAddressGiven", false, "127.0.0.2", 1, true },
        StrangerCase { "FromTheRecipientsAddress", true, "127.0.0.1", 1, true },
        StrangerCase { "AFloodFromElsewhere", true, "127.0.0.2", CPutFileRequest::kMaxWaitingPeers + 1, false }),
    [](testing::TestParamInfo<StrangerCase> const& a_info) { return std::string(a_info.param.name); });

} // namespace
