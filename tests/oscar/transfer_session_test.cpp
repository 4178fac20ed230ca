/*
 * Runs whole file transfers between two signed-on accounts, Ann and Bob, over a fake server, a
 * fake proxy and scripted peers. Tests with both accounts start with sendFromAnn, wait in
 * offered() for Bob's watch, then accept or reject and wait for the completed and failed flags.
 * Others inject a proposal in Ann's name while an OftPeer listens under the same cookie, which
 * lets the sender misbehave. The byte helpers build blocks by hand, so wire contents are compared
 * with literal bytes. Where a time-out must expire, the test shrinks the time scale first.
 */
#include "network/fakes/refusingport.h"
#include "oscar/fakes/transferbytes.h"
#include "oscar/fakes/transfersession.h"
#include "support/qt_printers.h"

#include "fileconnection.h"
#include "oftpeer.h"
#include "oscarfilebots.h"
#include <zyl/network/timescale.h>
#include <zyl/protocol/protocolproperties.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace NZylNetwork;
using namespace NZylNetwork::NOscar;
using namespace transferbytes;

namespace {

// These 16 bytes stand at offset 10 of a rendezvous block, after the 2-byte kind and the 8-byte
// cookie. The tests both write them and compare against them.
QByteArray const kSessionCapability = QByteArray::fromHex("094613434C7F11D18222444553540000");

// With random content, a block that is lost, repeated or out of place shows up when the stored
// file is compared with the original.
QByteArray randomBytes(int a_size)
{
    QByteArray bytes(a_size, '\0');
    for (char& byte : bytes)
        byte = char(QRandomGenerator::global()->bounded(256));
    return bytes;
}

// Gives the low a_width bytes, highest first: 0x022C with width 2 is shifted by 8 and then 0,
// giving 02 2C. The width must not pass 4, since a_value has 32 bits and a larger shift is
// undefined.
QByteArray beBytes(quint32 a_value, int a_width)
{
    QByteArray bytes;
    for (int shift = (a_width - 1) * 8; shift >= 0; shift -= 8)
        bytes += char((a_value >> shift) & 0xFF);
    return bytes;
}

// Type, length and value, the first two in 16 bits each, so a value can have at most 65535 bytes.
// An empty value gives just the four header bytes.
QByteArray sessionTlv(quint16 a_type, QByteArray const& a_value)
{
    return beBytes(a_type, 2) + beBytes(quint32(a_value.size()), 2) + a_value;
}

// A first proposal of one file of a_size bytes named a_name, to connect to
// a_address:a_port.
QByteArray proposalBlock(quint64 a_cookie, quint32 a_address, quint16 a_port, QByteArray const& a_name, quint32 a_size)
{
    // The cookie has 64 bits, too many for beBytes, so it is written by a loop of its own.
    QByteArray cookie;
    for (int shift = 56; shift >= 0; shift -= 8)
        cookie += char((a_cookie >> shift) & 0xFF);
    // Kind 0 marks a proposal, and 0x000A holds request number 1. The address goes in twice, under
    // 0x0002 and 0x0003. In 0x2711 both leading numbers are 1 for a single file, followed by the
    // size and the name with its closing NUL.
    return beBytes(0, 2) + cookie + kSessionCapability + sessionTlv(0x000A, beBytes(1, 2))
        + sessionTlv(0x0002, beBytes(a_address, 4)) + sessionTlv(0x0003, beBytes(a_address, 4))
        + sessionTlv(0x0005, beBytes(a_port, 2))
        + sessionTlv(0x2711, beBytes(1, 2) + beBytes(1, 2) + beBytes(a_size, 4) + a_name + QByteArray(1, '\0'));
}

TEST_F(TransferSessionTest, FilesGoStraightToTheContactAndBothSidesComplete)
{
    ASSERT_TRUE(goOnline(m_ann));
    ASSERT_TRUE(goOnline(m_bob));
    // The empty file sent along adds nothing to the size, so the offered total and both final
    // progress values equal the size of the big file alone.
    QByteArray const big = randomBytes(1024 * 1024);
    TransferWatch* const ann
        = sendFromAnn({ writeFile(QStringLiteral("out/big.bin"), big), writeFile(QStringLiteral("out/empty"), {}) });
    ASSERT_TRUE(ann);
    TransferWatch* const bob = offered(m_bob);
    ASSERT_TRUE(bob && bob->request);
    EXPECT_EQ(IConnectionRequest::IncomingFiles, bob->request->type());
    EXPECT_EQ(kAnn, bob->request->parameterValue(NRequests::requestFrom).toString());
    EXPECT_EQ(quint64(big.size()), bob->request->parameterValue(NRequests::filesSize).toULongLong());
    // An offer of several files carries no names, so the request has no list to show, only the
    // total size.
    EXPECT_FALSE(bob->request->params().contains(NRequests::filesList));

    // value(0) gives an empty array when no block was recorded, so a missing proposal fails the
    // comparison below instead of stopping the program. With two files both leading numbers are 2
    // and the name is just its NUL.
    QByteArray const proposal = rendezvousFrom(kAnn).value(0);
    EXPECT_EQ(beBytes(2, 2) + beBytes(2, 2) + beBytes(quint32(big.size()), 4) + QByteArray(1, '\0'),
        blockValue(proposal, 0x2711));
    bob->request->accept(folder(QStringLiteral("in")));
    // The two sides finish at different moments, so the wait asks for both flags.
    ASSERT_TRUE(waitFor([&] { return ann->completed && bob->completed; }));
    EXPECT_FALSE(ann->failed || bob->failed);
    EXPECT_EQ(big, readFile(m_dir.filePath(QStringLiteral("in/big.bin"))));
    EXPECT_EQ(QByteArray(), readFile(m_dir.filePath(QStringLiteral("in/empty"))));
    EXPECT_EQ(quint64(big.size()), ann->lastTotalDone);
    EXPECT_EQ(quint64(big.size()), bob->lastTotalDone);

    // Ann's listener took Bob's connection and no other.
    QTcpSocket late;
    // Address and port come from Ann's own proposal, the place Bob connected to. A refusal, rather
    // than a time-out, shows that nothing listens there any longer.
    late.connectToHost(QHostAddress(be32(blockValue(proposal, 0x0003))), be16(blockValue(proposal, 0x0005)));
    EXPECT_FALSE(late.waitForConnected(5000));
    EXPECT_EQ(QAbstractSocket::ConnectionRefusedError, late.error());
}

TEST_F(TransferSessionTest, WithTheDirectPortRefusedTheFilesComeThroughTheProxy)
{
    ASSERT_TRUE(goOnline(m_ann));
    ASSERT_TRUE(goOnline(m_bob));
    // The server passes this port on in place of Ann's, so Bob's direct attempt is refused and he
    // turns to the proxy.
    RefusingPort const refusing;
    m_bos.messaging().setRelayedPort(refusing.port());
    QByteArray const content = randomBytes(200 * 1024);
    TransferWatch* const ann = sendFromAnn(
        { writeFile(QStringLiteral("out/photo.jpg"), content), writeFile(QStringLiteral("out/empty"), {}) });
    TransferWatch* const bob = offered(m_bob);
    ASSERT_TRUE(ann && bob && bob->request);
    bob->request->accept(folder(QStringLiteral("in")));
    ASSERT_TRUE(waitFor([&] { return ann->completed && bob->completed; }));
    EXPECT_EQ(content, readFile(m_dir.filePath(QStringLiteral("in/photo.jpg"))));
    EXPECT_EQ(QByteArray(), readFile(m_dir.filePath(QStringLiteral("in/empty"))));

    // Bob opens the relay with command 2, then Ann joins it with command 4, naming the proxy's
    // port. The shared cookie is what ties the two connections together.
    ASSERT_EQ(2, m_proxy.commands().size());
    EXPECT_EQ(2, m_proxy.commands().at(0).command);
    EXPECT_EQ(kBob, m_proxy.commands().at(0).screenName);
    EXPECT_EQ(4, m_proxy.commands().at(1).command);
    EXPECT_EQ(kAnn, m_proxy.commands().at(1).screenName);
    EXPECT_EQ(m_proxy.port(), m_proxy.commands().at(1).port);
    EXPECT_EQ(m_proxy.commands().at(0).cookie, m_proxy.commands().at(1).cookie);

    // Bob proposed the relay: number 2, the proxy flag, no file list.
    QByteArray const redirect = rendezvousFrom(kBob).value(0);
    EXPECT_EQ(beBytes(2, 2), blockValue(redirect, 0x000A));
    EXPECT_EQ(beBytes(0x000A, 2), blockValue(redirect, 0x0014));
    EXPECT_EQ(m_proxy.address().toIPv4Address(), be32(blockValue(redirect, 0x0002)));
    EXPECT_TRUE(blockTypes(redirect).contains(0x0010));
    EXPECT_FALSE(blockTypes(redirect).contains(0x2711));
}

// A scripted peer stands in for the receiving client and claims to hold the first 4000 of 10000
// bytes. The sender must then send exactly the last 6000.
TEST_F(TransferSessionTest, APeerThatHoldsPartOfTheFileGetsOnlyTheRest)
{
    ASSERT_TRUE(goOnline(m_ann));
    ASSERT_TRUE(goOnline(m_bob));
    QByteArray const content = randomBytes(10000);
    TransferWatch* const ann = sendFromAnn({ writeFile(QStringLiteral("out/a.txt"), content) });
    ASSERT_TRUE(ann);

    // The first proposal of a one-file request, as the server received it.
    ASSERT_TRUE(waitFor([&] { return !rendezvousFrom(kAnn).isEmpty(); }));
    QByteArray const proposal = rendezvousFrom(kAnn).value(0);
    // The block's fixed part is 26 bytes: kind at 0, cookie at 2, capability at 10. The typed
    // values come after it.
    EXPECT_EQ(beBytes(0, 2), proposal.left(2));
    EXPECT_EQ(ann->request->cookie(), be64(proposal, 2));
    EXPECT_EQ(kSessionCapability, proposal.mid(10, 16));
    // The comparison is of lists, so the order of the types counts as well as their presence.
    EXPECT_EQ((QList<quint16> {
                  0x000A, 0x000F, 0x0002, 0x0016, 0x0003, 0x0005, 0x0017, 0x0012, 0x2711, 0x2712, 0x2713, 0x2780 }),
        blockTypes(proposal));
    EXPECT_EQ(beBytes(1, 2), blockValue(proposal, 0x000A));
    EXPECT_EQ(QByteArray(""), blockValue(proposal, 0x000F));
    // 0x0016 and 0x0017 repeat the address and the port with every bit inverted. The port needs
    // the cast because ~ widens it to int: for 5190, 0x1446, the result is 0xFFFFEBB9, and the
    // cast cuts it to 0xEBB9.
    EXPECT_EQ(~be32(blockValue(proposal, 0x0002)), be32(blockValue(proposal, 0x0016)));
    EXPECT_EQ(quint16(~be16(blockValue(proposal, 0x0005))), be16(blockValue(proposal, 0x0017)));
    EXPECT_EQ(beBytes(2, 2), blockValue(proposal, 0x0012));
    EXPECT_EQ(beBytes(1, 2) + beBytes(1, 2) + beBytes(10000, 4) + "a.txt" + QByteArray(1, '\0'),
        blockValue(proposal, 0x2711));
    EXPECT_EQ(QByteArray("us-ascii"), blockValue(proposal, 0x2712));
    // The size again, in 64 bits: four zero bytes stand for the upper half, which beBytes cannot
    // write.
    EXPECT_EQ(QByteArray(4, '\0') + beBytes(10000, 4), blockValue(proposal, 0x2713));
    // A value nested in a value: type 0x022C, length 8, then the eight letters of the text.
    EXPECT_EQ(beBytes(0x022C, 2) + beBytes(8, 2) + "FileXfer", blockValue(proposal, 0x2780));

    sandbox::oftpeer::OftPeer peer({ sandbox::oftpeer::Answer::Resume, 4000, 0 });
    peer.connectTo(QHostAddress(be32(blockValue(proposal, 0x0003))), be16(blockValue(proposal, 0x0005)));
    // The acceptance is injected in Bob's name under Ann's cookie, since the scripted peer speaks
    // only the file stream and not the server's protocol.
    m_bos.messaging().injectRendezvous(kBob, kAnn, ann->request->cookie(), acceptBlock(ann->request->cookie()));
    // The waits use >= so that surplus data reaches the exact comparison below instead of running
    // into the time-out.
    ASSERT_TRUE(waitFor([&] { return peer.data().size() >= 6000 && peer.frames().size() >= 2; }));
    EXPECT_EQ(content.right(6000), peer.data());
    EXPECT_EQ(0x0106, peer.frames().at(1).type);

    // The prompt: version 3, 256 bytes, 64-bit sizes, the name in UTF-16BE.
    QByteArray const prompt = peer.rawFrames().at(0);
    EXPECT_EQ(QByteArray("OFT3"), prompt.left(4));
    EXPECT_EQ(256, be16(prompt, 4));
    EXPECT_EQ(0x0101, be16(prompt, 6));
    EXPECT_EQ(ann->request->cookie(), be64(prompt, 8));
    EXPECT_EQ(10000ull, be64(prompt, 28));
    EXPECT_EQ(10000ull, be64(prompt, 36));
    EXPECT_EQ(0x00020000u, be32(prompt, 196));
    // The name starts at offset 200. The five characters of a.txt take ten bytes, each with a zero
    // byte in front.
    EXPECT_EQ(QByteArray::fromHex("0061002E007400780074"), prompt.mid(200, 10));
}

TEST_F(TransferSessionTest, ARejectionCancelsTheRendezvousAndTheSenderFails)
{
    ASSERT_TRUE(goOnline(m_ann));
    ASSERT_TRUE(goOnline(m_bob));
    TransferWatch* const ann = sendFromAnn({ writeFile(QStringLiteral("out/a.txt"), "abc") });
    TransferWatch* const bob = offered(m_bob);
    ASSERT_TRUE(ann && bob && bob->request);
    bob->request->reject(QString());
    ASSERT_TRUE(waitFor([&] { return ann->failed; }));
    QByteArray const cancel = rendezvousFrom(kBob).value(0);
    EXPECT_EQ(beBytes(1, 2), cancel.left(2));
    EXPECT_EQ(ann->request->cookie(), be64(cancel, 2));
    // mid(10) without a length takes all that is left, so a cancel must end with the capability
    // and carry no typed values: 26 bytes in all.
    EXPECT_EQ(kSessionCapability, cancel.mid(10));
    // The watch holds a guarded pointer, so it turns null once the rejected request is deleted.
    // That happens later than the call, hence the wait.
    EXPECT_TRUE(waitFor([&] { return bob->request.isNull(); }));
    // For the one who rejects, the request ends as completed; the failure is reported on the other
    // side only.
    EXPECT_TRUE(bob->completed);
}

// A refusal after the acceptance is the cancel of the transfer under way.
TEST_F(TransferSessionTest, ACancelledReceiptTellsThePeerDropsTheConnectionAndRemovesThePartialFile)
{
    ASSERT_TRUE(goOnline(m_bob));
    // The listening peer and the injected proposal must share this cookie, as it is what
    // identifies the transfer on both routes.
    quint64 const cookie = 0x61;
    // The peer stops after 1000 of the 5000 bytes, so the progress stays at exactly 1000 and the
    // rejection is certain to hit a half-written file.
    sandbox::oftpeer::OftPeer peer({ sandbox::oftpeer::Answer::StallInData, 0, 1000 });
    QByteArray const content = randomBytes(5000);
    ASSERT_TRUE(peer.listen(QHostAddress::LocalHost, cookie, QStringLiteral("b.bin"), content));
    m_bos.messaging().injectRendezvous(
        kAnn, kBob, cookie, proposalBlock(cookie, 0x7F000001, peer.port(), "b.bin", quint32(content.size())));
    TransferWatch* const bob = offered(m_bob);
    ASSERT_TRUE(bob && bob->request);
    EXPECT_EQ(
        QStringList { QStringLiteral("b.bin") }, bob->request->parameterValue(NRequests::filesList).toStringList());
    bob->request->accept(folder(QStringLiteral("in")));
    ASSERT_TRUE(waitFor([&] { return bob->lastTotalDone == 1000; }));
    QString const partial = m_dir.filePath(QStringLiteral("in/b.bin"));
    ASSERT_TRUE(QFile::exists(partial));

    bob->request->reject(QString());
    EXPECT_TRUE(waitFor([&] { return peer.wasClosed(); }));
    EXPECT_FALSE(QFile::exists(partial));
    // Bob has already answered the proposal by accepting it, so the cancel is looked for in his
    // last block and not in his first.
    QByteArray const cancel = rendezvousFrom(kBob).value(rendezvousFrom(kBob).size() - 1);
    EXPECT_EQ(beBytes(1, 2), cancel.left(2));
    EXPECT_EQ(cookie, be64(cancel, 2));
    EXPECT_TRUE(waitFor([&] { return bob->request.isNull(); }));
    // Cancelling one's own receipt is not reported as a failure.
    EXPECT_FALSE(bob->failed);
}

TEST_F(TransferSessionTest, AFileThatCannotBeStoredFailsBothSides)
{
    ASSERT_TRUE(goOnline(m_ann));
    ASSERT_TRUE(goOnline(m_bob));
    QString const path = writeFile(QStringLiteral("out/a.txt"), "abc");
    TransferWatch* const ann = sendFromAnn({ path });
    TransferWatch* const bob = offered(m_bob);
    ASSERT_TRUE(ann && bob && bob->request);
    // A folder that is a file.
    bob->request->accept(writeFile(QStringLiteral("not-a-folder"), "x"));
    EXPECT_TRUE(waitFor([&] { return bob->failed && ann->failed; }));

    // A file gone before it is read.
    QString const gone = writeFile(QStringLiteral("out/gone.txt"), "abc");
    // Bob's first watch stays in his list, so this second offer is found at index 1.
    TransferWatch* const sender = sendFromAnn({ gone });
    TransferWatch* const receiver = offered(m_bob, 1);
    ASSERT_TRUE(sender && receiver && receiver->request);
    // The file goes after the offer was made, with its size already announced, and before Bob
    // accepts. The failure thus comes when the sender turns to read it, and Bob has to learn of it
    // too.
    QFile::remove(gone);
    receiver->request->accept(folder(QStringLiteral("in")));
    EXPECT_TRUE(waitFor([&] { return sender->failed && receiver->failed; }));
}

TEST_F(TransferSessionTest, AProposalOfAnAddressNotToUseGetsNoConnection)
{
    ASSERT_TRUE(goOnline(m_bob));
    quint64 cookie = 0x51;
    for (quint32 const address : { 0u, 0xE0000001u, 0xFFFFFFFFu }) {
        SCOPED_TRACE(QHostAddress(address).toString().toStdString());
        // Taken before the injection, so that offered() waits for the watch this round adds and
        // not for an earlier one.
        int const index = int(m_bob->watches.size());
        ++cookie;
        m_bos.messaging().injectRendezvous(kAnn, kBob, cookie, proposalBlock(cookie, address, 4000, "a.txt", 3));
        TransferWatch* const bob = offered(m_bob, index);
        ASSERT_TRUE(bob && bob->request);
        bob->request->accept(folder(QStringLiteral("in")));
        // Checked without a wait: accept() itself must refuse the address, and the null connection
        // shows that no attempt was begun.
        EXPECT_TRUE(bob->failed);
        EXPECT_EQ(nullptr, bob->request->connection());
    }
}

TEST_F(TransferSessionTest, AnExistingFileStaysAndEachFileIsSentFromItsOwnPath)
{
    ASSERT_TRUE(goOnline(m_ann));
    ASSERT_TRUE(goOnline(m_bob));
    QString const in = folder(QStringLiteral("in"));
    writeFile(QStringLiteral("in/a.txt"), "old");
    // ba.txt ends in a.txt, so a path looked up by the end of its name would yield the wrong file
    // for a.txt. The different contents would reveal that.
    TransferWatch* const ann = sendFromAnn(
        { writeFile(QStringLiteral("p/ba.txt"), "bytes of ba"), writeFile(QStringLiteral("q/a.txt"), "bytes of a") });
    TransferWatch* const bob = offered(m_bob);
    ASSERT_TRUE(ann && bob && bob->request);
    bob->request->accept(in);
    ASSERT_TRUE(waitFor([&] { return ann->completed && bob->completed; }));
    EXPECT_EQ(QByteArray("old"), readFile(m_dir.filePath(QStringLiteral("in/a.txt"))));
    EXPECT_EQ(QByteArray("bytes of ba"), readFile(m_dir.filePath(QStringLiteral("in/ba.txt"))));
    // The name a.txt is taken in the target folder, so the number goes in before the extension: a
    // (1).txt.
    EXPECT_EQ(QByteArray("bytes of a"), readFile(m_dir.filePath(QStringLiteral("in/a (1).txt"))));
}

TEST_F(TransferSessionTest, AProxyThatAnswersWronglyKeepsSilentOrClosesFailsTheReceiver)
{
    ASSERT_TRUE(goOnline(m_ann));
    ASSERT_TRUE(goOnline(m_bob));
    RefusingPort const refusing;
    // With the direct port refused, each round below has to go through the proxy, where the fault
    // is waiting.
    m_bos.messaging().setRelayedPort(refusing.port());
    // A silent proxy is noticed only by a time-out. At a hundredth of the normal time that round
    // ends well within the wait; it is set once both accounts are online.
    setTimeScale(0.01);
    using Fault = sandbox::oftproxy::OftProxy::Fault;
    int offers = 0;
    for (Fault const fault : { Fault::UnexpectedReply, Fault::Silence, Fault::Close }) {
        SCOPED_TRACE(int(fault));
        m_proxy.setFault(fault);
        TransferWatch* const ann = sendFromAnn({ writeFile(QStringLiteral("out/a.txt"), "abc") });
        // Each round leaves its watch in the list, so the index moves on by one per offer.
        TransferWatch* const bob = offered(m_bob, offers++);
        ASSERT_TRUE(ann && bob && bob->request);
        bob->request->accept(folder(QStringLiteral("in")));
        EXPECT_TRUE(waitFor([&] { return bob->failed; }));
        EXPECT_FALSE(bob->completed);
    }
}

// A listener on port 5190 of a free loopback address whose accept queue is
// full, so that a further connect hangs.
class HangingListener
{
public:
    HangingListener()
    {
        for (int host = 2 + int(QRandomGenerator::global()->bounded(200)), tried = 0; tried < 250; ++tried) {
            m_address = QHostAddress(QStringLiteral("127.0.0.%1").arg(2 + (host + tried) % 253));
            m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in where {};
            where.sin_family = AF_INET;
            where.sin_port = htons(5190);
            where.sin_addr.s_addr = htonl(m_address.toIPv4Address());
            // A backlog of 0 still leaves the kernel a little room for waiting connections, which
            // the fillers below use up.
            if (::bind(m_fd, reinterpret_cast<sockaddr*>(&where), sizeof(where)) == 0 && ::listen(m_fd, 0) == 0)
                break;
            ::close(m_fd);
            // After a failed try -1 marks that no socket is held: isListening() reports it, and
            // the destructor does not close the descriptor a second time.
            m_fd = -1;
        }
        // Nothing ever calls accept(), so the connections pile up in the queue. A filler that
        // finds it full gives up waiting after 200 ms and is kept all the same, so this takes at
        // most about 600 ms.
        for (int filler = 0; filler < 3; ++filler) {
            auto* const socket = new QTcpSocket;
            socket->connectToHost(m_address, 5190);
            socket->waitForConnected(200);
            m_fillers.emplace_back(socket);
        }
    }
    ~HangingListener()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool isListening() const { return m_fd >= 0; }
    QHostAddress address() const { return m_address; }

private:
    int m_fd = -1;
    QHostAddress m_address;
    // Held as long as the listener, so that the connections that fill its queue stay open.
    std::vector<std::unique_ptr<QTcpSocket>> m_fillers;
};

TEST_F(TransferSessionTest, TheDirectAttemptsTimerLeavesAProxyAttemptAloneWhichHasItsOwn)
{
    HangingListener hanging;
    ASSERT_TRUE(hanging.isListening());
    // Bob's proxy is the hanging address. His direct attempt is refused, and the proxy attempt
    // that follows then stays in the connecting state long enough to be looked at.
    m_bob->account.settingValues.insert(QStringLiteral("fileProxyHost"), hanging.address().toString());
    ASSERT_TRUE(goOnline(m_ann));
    ASSERT_TRUE(goOnline(m_bob));
    RefusingPort const refusing;
    m_bos.messaging().setRelayedPort(refusing.port());
    TransferWatch* const ann = sendFromAnn({ writeFile(QStringLiteral("out/a.txt"), "abc") });
    TransferWatch* const bob = offered(m_bob);
    ASSERT_TRUE(ann && bob && bob->request);
    // Shortened only after the offer has arrived, so that signing on and offering run at normal
    // speed.
    setTimeScale(0.02);
    bob->request->accept(folder(QStringLiteral("in")));
    ASSERT_TRUE(waitFor([&] {
        return bob->request->connection() && bob->request->connection()->state() == CFileConnection::ArsConnecting;
    }));
    // Calls by hand the check that the direct attempt's timer makes, as if that timer ran out
    // during the proxy attempt. Running the pending events lets any delayed effect show before the
    // state is compared.
    bob->request->connection()->checkConnectionState();
    QCoreApplication::processEvents();
    ASSERT_TRUE(bob->request->connection());
    EXPECT_EQ(CFileConnection::ArsConnecting, bob->request->connection()->state());
    EXPECT_FALSE(bob->failed);
    // The proxy attempt's own time-out ends it.
    EXPECT_TRUE(waitFor([&] { return bob->failed; }));
}

// One that closes before its prompt proposes no relay either: the wait
// for one ends.
TEST_F(TransferSessionTest, ASenderThatBreaksTheStreamFailsTheReceiver)
{
    ASSERT_TRUE(goOnline(m_bob));
    // The wait for a relay proposal has to run out before the receiver fails, so the scale
    // shortens it.
    setTimeScale(0.1);
    using sandbox::oftpeer::Answer;
    quint64 cookie = 0x71;
    for (Answer const answer : { Answer::ShortLength, Answer::CloseInData, Answer::Cancel }) {
        // Each round has its own cookie, peer and folder, so nothing left by one can pass for a
        // result of the next. The first round uses 0x72, which makes its folder in114.
        ++cookie;
        sandbox::oftpeer::OftPeer peer({ answer, 0, 100 });
        QByteArray const content = randomBytes(5000);
        ASSERT_TRUE(peer.listen(QHostAddress::LocalHost, cookie, QStringLiteral("b.bin"), content));
        int const index = int(m_bob->watches.size());
        m_bos.messaging().injectRendezvous(
            kAnn, kBob, cookie, proposalBlock(cookie, 0x7F000001, peer.port(), "b.bin", quint32(content.size())));
        TransferWatch* const bob = offered(m_bob, index);
        ASSERT_TRUE(bob && bob->request);
        bob->request->accept(folder(QStringLiteral("in%1").arg(cookie)));
        EXPECT_TRUE(waitFor([&] { return bob->failed; })) << int(answer);
        EXPECT_FALSE(bob->completed);
    }
}

// The sizes of the files a folder holds.
quint64 storedBytes(QString const& a_folder)
{
    // Adds up the files directly in the folder; hidden files and subfolders are not in the list
    // this filter gives. An empty folder gives 0.
    quint64 total = 0;
    for (QFileInfo const& file : QDir(a_folder).entryInfoList(QDir::Files))
        total += quint64(file.size());
    return total;
}

// An accepted offer of one 3-byte file stores those 3 bytes under the
// offered name, or the transfer fails: whatever the sender's prompts say.
TEST_F(TransferSessionTest, TheReceiverTakesOnlyWhatTheOfferNamed)
{
    ASSERT_TRUE(goOnline(m_bob));
    using sandbox::oftpeer::Lie;
    quint64 cookie = 0x91;
    // Lie::None is the control: the same peer and offer must succeed when the prompts agree with
    // the offer, or the failures of the other rounds would prove nothing.
    for (Lie const lie : { Lie::None, Lie::Size, Lie::Name, Lie::ExtraFile }) {
        SCOPED_TRACE(int(lie));
        ++cookie;
        sandbox::oftpeer::OftPeer peer({ sandbox::oftpeer::Answer::Acknowledge, 0, 0, lie });
        ASSERT_TRUE(peer.listen(QHostAddress::LocalHost, cookie, QStringLiteral("b.bin"), "abc"));
        int const index = int(m_bob->watches.size());
        m_bos.messaging().injectRendezvous(
            kAnn, kBob, cookie, proposalBlock(cookie, 0x7F000001, peer.port(), "b.bin", 3));
        TransferWatch* const bob = offered(m_bob, index);
        ASSERT_TRUE(bob && bob->request);
        QString const in = folder(QStringLiteral("in%1").arg(cookie));
        bob->request->accept(in);
        // Waits for either outcome, so that a wrong one is reported at once by the checks below
        // and not as a time-out.
        ASSERT_TRUE(waitFor([&] { return bob->failed || bob->completed; }));
        if (lie == Lie::None) {
            EXPECT_TRUE(bob->completed);
            EXPECT_EQ(QByteArray("abc"), readFile(in + QStringLiteral("/b.bin")));
        } else {
            EXPECT_TRUE(bob->failed);
            EXPECT_FALSE(bob->completed);
        }
        // Holds in each round, the failed ones too: a transfer that breaks off may leave less than
        // was offered, but never more than its 3 bytes.
        EXPECT_LE(storedBytes(in), 3u);
    }
}

// An offer of 2^63 bytes, of 60,000 files or of a name the file system would
// cut at its NUL never reaches the user: the rendezvous is cancelled.
TEST_F(TransferSessionTest, AnOfferPastTheBoundsOrOfANameThatCannotBeStoredIsRefused)
{
    ASSERT_TRUE(goOnline(m_bob));
    using sandbox::oftpeer::Lie;
    struct Case
    {
        Lie lie;
        QString name;
    };
    Case const cases[] = {
        { Lie::Total, QStringLiteral("b.bin") },
        { Lie::Count, QStringLiteral("b.bin") },
        { Lie::None, QStringLiteral("evil.sh") + QChar(0) + QStringLiteral(".jpg") },
    };
    quint64 cookie = 0xA1;
    for (Case const& c : cases) {
        SCOPED_TRACE(int(c.lie));
        ++cookie;
        sandbox::oftpeer::OftPeer peer({ sandbox::oftpeer::Answer::Acknowledge, 0, 0, c.lie });
        ASSERT_TRUE(peer.listen(QHostAddress::LocalHost, cookie, c.name, "abc"));
        // Bob's blocks add up over the rounds, so the count from before the injection tells this
        // round's cancel from earlier ones.
        int const cancels = rendezvousFrom(kBob).size();
        // The peer builds the proposal itself, so that its false total or count is in the offer;
        // proposalBlock would write honest numbers.
        m_bos.messaging().injectRendezvous(kAnn, kBob, cookie, peer.proposal(0x7F000001));
        ASSERT_TRUE(waitFor([&] { return rendezvousFrom(kBob).size() > cancels; }));
        QByteArray const cancel = rendezvousFrom(kBob).last();
        EXPECT_EQ(beBytes(1, 2), cancel.left(2));
        EXPECT_EQ(cookie, be64(cancel, 2));
        // No watch means that no request was made known to Bob's account, in this round or an
        // earlier one.
        EXPECT_TRUE(m_bob->watches.empty());
    }
    // The same peer's honest offer is put to Bob.
    sandbox::oftpeer::OftPeer honest({});
    // The refused offers left no watches, so this one is the first in Bob's list. It also shows
    // that a refusal does not shut out later offers from the same contact.
    ASSERT_TRUE(honest.listen(QHostAddress::LocalHost, ++cookie, QStringLiteral("b.bin"), "abc"));
    m_bos.messaging().injectRendezvous(kAnn, kBob, cookie, honest.proposal(0x7F000001));
    TransferWatch* const bob = offered(m_bob);
    ASSERT_TRUE(bob && bob->request);
    EXPECT_EQ(3u, bob->request->parameterValue(NRequests::filesSize).toULongLong());
}

// What the offer shows is the name the file is stored under.
TEST_F(TransferSessionTest, AReceivedFileIsStoredUnderTheNameTheOfferShows)
{
    ASSERT_TRUE(goOnline(m_bob));
    struct Case
    {
        QString sent;
        QString stored;
    };
    // U+202E turns the direction of the text after it, so the first name would read as photohs.jpg
    // although it ends in .sh. A leading dot would hide the file and a leading dash looks like an
    // option; these and the newline become underscores, so "-rf\n" gives "_rf_". The last two
    // names need no change and must keep their first character.
    Case const cases[] = {
        { QStringLiteral("photo") + QChar(0x202E) + QStringLiteral("gpj.sh"), QStringLiteral("photo_gpj.sh") },
        { QStringLiteral(".bash_profile"), QStringLiteral("_bash_profile") },
        { QStringLiteral("-rf\n"), QStringLiteral("_rf_") },
        { QStringLiteral("#1"), QStringLiteral("#1") },
        { QStringLiteral("(a"), QStringLiteral("(a") },
    };
    quint64 cookie = 0xB1;
    for (Case const& c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        ++cookie;
        sandbox::oftpeer::OftPeer peer({});
        ASSERT_TRUE(peer.listen(QHostAddress::LocalHost, cookie, c.sent, "abc"));
        int const index = int(m_bob->watches.size());
        m_bos.messaging().injectRendezvous(kAnn, kBob, cookie, peer.proposal(0x7F000001));
        TransferWatch* const bob = offered(m_bob, index);
        ASSERT_TRUE(bob && bob->request);
        EXPECT_EQ(QStringList { c.stored }, bob->request->parameterValue(NRequests::filesList).toStringList());
        QString const in = folder(QStringLiteral("in%1").arg(cookie));
        bob->request->accept(in);
        ASSERT_TRUE(waitFor([&] { return bob->failed || bob->completed; }));
        EXPECT_TRUE(bob->completed);
        // Hidden and System widen the listing, so a file stored under its raw dotted name would
        // appear too. The exact comparison allows just the one entry.
        EXPECT_EQ((QStringList { c.stored }), QDir(in).entryList(QDir::Files | QDir::Hidden | QDir::System));
        EXPECT_EQ(QByteArray("abc"), readFile(in + QLatin1Char('/') + c.stored));
    }
}

// The world's file bots, so that a user can try a transfer each way: one
// takes whatever it is sent, the other answers a text with its file.
TEST_F(TransferSessionTest, TheFileBotsTakeAFileAndOfferOne)
{
    QString const taker = QStringLiteral("100140");
    QString const giver = QStringLiteral("100141");
    for (auto const& [uin, kind] :
        { std::pair { taker, QStringLiteral("receive") }, std::pair { giver, QStringLiteral("send") } }) {
        // The files setting picks the role, so the two users differ only in number and kind.
        sandbox::oscar::User bot;
        bot.uin = uin;
        bot.online = true;
        bot.files = kind;
        m_world.addUser(bot);
    }
    // Must live until the end of the test, since the bots answer while the waits below run.
    NSandbox::COscarFileBots const bots(m_world, m_bos.messaging());
    ASSERT_TRUE(goOnline(m_ann));
    QByteArray const content = randomBytes(70000);
    m_ann->connection->sendFiles(taker, { writeFile(QStringLiteral("out/a.bin"), content) });
    // Ann's own outgoing transfer takes index 0 in her list, so the giver's offer is looked for at
    // index 1. Nobody accepts the first one here: the taker does that by itself.
    TransferWatch* const sent = offered(m_ann, 0);
    ASSERT_TRUE(sent);
    ASSERT_TRUE(waitFor([&] { return sent->completed || sent->failed; }));
    EXPECT_TRUE(sent->completed);
    EXPECT_EQ(quint64(content.size()), sent->lastTotalDone);

    // The length is given because the text begins with a zero byte, at which a plain C string
    // would end.
    m_ann->connection->sendMessage(giver, { { QStringLiteral("text/html"), QByteArray("\0h", 2) } }, 9);
    TransferWatch* const received = offered(m_ann, 1);
    ASSERT_TRUE(received && received->request);
    EXPECT_EQ(IConnectionRequest::IncomingFiles, received->request->type());
    EXPECT_EQ(giver, received->request->parameterValue(NRequests::requestFrom).toString());
    EXPECT_EQ(QStringList { NSandbox::COscarFileBots::offeredName() },
        received->request->parameterValue(NRequests::filesList).toStringList());
    received->request->accept(folder(QStringLiteral("in")));
    ASSERT_TRUE(waitFor([&] { return received->completed || received->failed; }));
    EXPECT_TRUE(received->completed);
    EXPECT_EQ(NSandbox::COscarFileBots::offeredContent(),
        readFile(m_dir.filePath(QStringLiteral("in/") + NSandbox::COscarFileBots::offeredName())));
}

} // namespace
