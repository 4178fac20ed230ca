#include "fakes/transfer_fixture.h"
#include "network/fakes/refusingport.h"
#include "support/event_wait.h"
#include "support/qt_printers.h"

#include "mrimtransferconnection.h"
#include <zyl/network/timescale.h>

#include <QFileInfo>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <ostream>

using NSandbox::NMrim::CMrimFilePeer;
using NSandbox::NMrim::encoded;
using NSandbox::NMrim::WirePacket;
using NSandbox::NMrim::WireReader;

namespace {

QString const kAnn = QStringLiteral("ann@mail.ru");
QString const kBob = QStringLiteral("bob@mail.ru");
// Does not sign on in these tests. It is named as the sender of injected packets, to stand for a
// peer that has no part in the transfer between ann and bob.
QString const kEcho = QStringLiteral("echo@mail.ru");

// The body of an offer packet taken apart, with the nested parameter block flattened into the last
// four fields.
struct Offer
{
    QByteArray peer;
    quint32 cookie = 0;
    // The sum of the offered sizes, so files of 10, 20 and 0 bytes give 30.
    quint32 total = 0;
    // Names and sizes in turn, each closed by a semicolon: "a.txt;10;b.txt;20;". The UTF-16 copy
    // in unicodeFiles has the same layout.
    QByteArray files;
    quint32 unicodeMark = 0;
    QByteArray unicodeFiles;
    // Where the sender listens, as "host:port;" entries that the receiver tries from left to
    // right.
    QByteArray addresses;
};

// Reads in wire order: peer, cookie, total, then one length-prefixed block that itself holds the
// file list, a Unicode block and the addresses. Stops with false at the first field that cannot be
// read, which leaves the earlier fields filled, so the result has to be checked before the offer
// is used.
bool readOffer(QByteArray const& a_body, Offer* a_offer)
{
    WireReader reader(a_body);
    QByteArray params;
    if (!reader.lps(a_offer->peer) || !reader.ul(a_offer->cookie) || !reader.ul(a_offer->total) || !reader.lps(params))
        return false;
    WireReader block(params);
    QByteArray unicode;
    if (!block.lps(a_offer->files) || !block.lps(unicode) || !block.lps(a_offer->addresses))
        return false;
    // The Unicode block is nested once more: a number first, then the UTF-16 file list.
    WireReader inner(unicode);
    return inner.ul(a_offer->unicodeMark) && inner.lps(a_offer->unicodeFiles);
}

struct Acknowledgement
{
    // 1 when the recipient takes the offer, 2 when it could not reach the sender. A refusal by the
    // user sends no acknowledgement at all.
    quint32 status = 0;
    QByteArray peer;
    quint32 cookie = 0;
};

// Succeeds only when a fourth, empty string closes the body. A body that ends after the cookie
// fails, and so does one with text in that last field.
bool readAcknowledgement(QByteArray const& a_body, Acknowledgement* a_ack)
{
    WireReader reader(a_body);
    QByteArray trailing;
    return reader.ul(a_ack->status) && reader.lps(a_ack->peer) && reader.ul(a_ack->cookie) && reader.lps(trailing)
        && trailing.isEmpty();
}

// A loopback port whose accept queue is full, so that a further attempt to
// connect is never answered.
class HangingPort
{
public:
    HangingPort()
    {
        // The listener stays blocking, which does no harm because accept is not called on it:
        // connections that get through stay in its queue.
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        // Zeroed, so the port is 0 and the system picks a free one. getsockname then writes the
        // chosen port back into the same structure, which the fillers use as their target.
        sockaddr_in where {};
        where.sin_family = AF_INET;
        where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(where);
        // A failed step leaves m_port at 0, and the test checks for that before it relies on the
        // port.
        if (::bind(m_listener, reinterpret_cast<sockaddr*>(&where), sizeof(where)) != 0 || ::listen(m_listener, 0) != 0
            || ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&where), &length) != 0)
            return;
        m_port = ntohs(where.sin_port);
        // On Linux a backlog of 0 still admits one connection, so the first filler takes that
        // place and the second covers a queue that holds one more. The sockets are non-blocking
        // because connect would otherwise hang here on the attempt that gets no answer.
        for (int& filler : m_fillers) {
            filler = ::socket(AF_INET, SOCK_STREAM, 0);
            ::fcntl(filler, F_SETFL, O_NONBLOCK);
            ::connect(filler, reinterpret_cast<sockaddr*>(&where), sizeof(where));
        }
    }
    // After an early return the fillers are still -1, which close rejects without effect.
    ~HangingPort()
    {
        for (int const filler : m_fillers)
            ::close(filler);
        ::close(m_listener);
    }
    quint16 port() const { return m_port; }

private:
    int m_listener = -1;
    int m_fillers[2] { -1, -1 };
    quint16 m_port = 0;
};

// The expected protocol line in hex, so that a failed comparison also shows bytes that do not
// print, such as the zero that ends a line.
QString peerLine(QString const& a_text)
{
    return QString::fromLatin1(CMrimFilePeer::line(a_text).toHex());
}

// The whole exchange between two real accounts. The third file is empty on purpose: no byte ever
// arrives for it, yet it has to be created and must not stall the end of the transfer.
TEST_F(MrimTransferTest, FilesGoFromAnnToBobByteForByteAndBothSidesComplete)
{
    MrimSession& annSession = ann();
    MrimSession& bobSession = bob();
    QByteArray const aBytes("0123456789");
    QByteArray const bBytes("abcdefghijklmnopqrst");
    QStringList const paths { writeFile(outPath("a.txt"), aBytes), writeFile(outPath("b.txt"), bBytes),
        writeFile(outPath("e.txt"), {}) };

    annSession.connection->sendFiles(kBob, paths);
    // The argument tells the kinds of request apart: 4 is the sender's own outgoing transfer, 3 an
    // incoming offer.
    ASSERT_EQ(QStringList { "onRequest(4)" }, callsNamed(annSession, "onRequest"));
    TransferWatch* const annWatch = watchLast(annSession);
    ASSERT_TRUE(waitForSent(0, kOffer));
    Offer offer;
    ASSERT_TRUE(readOffer(sent(0, kOffer).first().body, &offer));
    EXPECT_EQ(kBob.toLatin1(), offer.peer);
    EXPECT_EQ(1u, offer.cookie);
    EXPECT_EQ(30u, offer.total);
    EXPECT_EQ(QByteArray("a.txt;10;b.txt;20;e.txt;0;"), offer.files);
    EXPECT_EQ(1u, offer.unicodeMark);
    // Compared in hex because UTF-16 holds a zero byte for each of these characters, which would
    // make the printed text of a failure useless.
    EXPECT_EQ(utf16("a.txt;10;b.txt;20;e.txt;0;").toHex(), offer.unicodeFiles.toHex());
    // Exactly one loopback address with a port other than 0, which proves that ann was already
    // listening when the offer went out.
    EXPECT_TRUE(
        QRegularExpression("^127\\.0\\.0\\.1:[1-9][0-9]*;$").match(QString::fromUtf8(offer.addresses)).hasMatch())
        << offer.addresses.toStdString();

    ASSERT_TRUE(waitForCall(bobSession, "onRequest"));
    EXPECT_EQ(QStringList { "onRequest(3)" }, callsNamed(bobSession, "onRequest"));
    IConnectionRequest* const incoming = bobSession.account.requests.last();
    EXPECT_EQ(kAnn, incoming->parameterValue("from").toString());
    EXPECT_EQ(30u, incoming->parameterValue("size").toULongLong());
    EXPECT_EQ((QStringList { "a.txt", "b.txt", "e.txt" }), incoming->parameterValue("files").toStringList());
    TransferWatch* const bobWatch = watchLast(bobSession);
    incoming->accept(inFolder());

    ASSERT_TRUE(waitForSent(1, kAcknowledgement));
    Acknowledgement ack;
    ASSERT_TRUE(readAcknowledgement(sent(1, kAcknowledgement).first().body, &ack));
    // Status 1 with ann's address and her cookie, the pair by which her side finds the transfer it
    // belongs to.
    EXPECT_EQ(1u, ack.status);
    EXPECT_EQ(kAnn.toLatin1(), ack.peer);
    EXPECT_EQ(1u, ack.cookie);

    // Bob's side is awaited up to "destroyed" because the checks below expect that as his last
    // event. For ann the end of the transfer is enough.
    ASSERT_TRUE(eventWait::until([&] { return bobWatch->has("destroyed") && annWatch->ended(); }))
        << bobWatch->events.join(", ").toStdString() << " / " << annWatch->events.join(", ").toStdString();
    EXPECT_EQ(aBytes, readFile(inPath("a.txt")));
    EXPECT_EQ(bBytes, readFile(inPath("b.txt")));
    // Tells an empty file from a missing one before its content is compared.
    EXPECT_TRUE(QFileInfo(inPath("e.txt")).isFile());
    EXPECT_EQ(QByteArray(), readFile(inPath("e.txt")));

    EXPECT_EQ("started", bobWatch->events.value(0));
    // The empty file still reports once: 0 of 0 for itself, while the total already stands at 30
    // of 30 from the two files before it.
    EXPECT_EQ("progress e.txt 0 0 30 30", bobWatch->progress().value(bobWatch->progress().size() - 1));
    // The numbers are file done, file size, total done and total size. After a.txt the total is 10
    // of 30, and b.txt raises it by 20 to 30.
    EXPECT_TRUE(bobWatch->progress().contains("progress a.txt 10 10 10 30"));
    EXPECT_TRUE(bobWatch->progress().contains("progress b.txt 20 20 30 30"));
    EXPECT_EQ((QStringList { "complete", "destroyed" }), bobWatch->events.mid(bobWatch->events.size() - 2));
    EXPECT_FALSE(bobWatch->has("failed"));

    EXPECT_EQ("started", annWatch->events.value(0));
    EXPECT_FALSE(annWatch->progress().isEmpty());
    EXPECT_TRUE(annWatch->progress().contains("progress b.txt 20 20 30 30"));
    EXPECT_TRUE(annWatch->has("complete"));
    EXPECT_FALSE(annWatch->has("failed"));

    // The finished transfer has left bob's table: the same offer again is
    // a new one.
    m_standIn.injectFileOffer(kAnn, kBob, 1, 3, "x.txt;3;", "127.0.0.1:1;");
    // Waits for two calls because the first offer's call is still in the record.
    EXPECT_TRUE(waitForCall(bobSession, "onRequest", 2));
}

// A refusal stays on bob's side: his request ends, while ann's transfer hears nothing and remains
// open.
TEST_F(MrimTransferTest, ARejectedOfferPutsNothingOnTheWireAndEnds)
{
    MrimSession& annSession = ann();
    MrimSession& bobSession = bob();
    annSession.connection->sendFiles(kBob, { writeFile(outPath("a.txt"), "abc") });
    TransferWatch* const annWatch = watchLast(annSession);
    ASSERT_TRUE(waitForCall(bobSession, "onRequest"));
    TransferWatch* const bobWatch = watchLast(bobSession);
    bobSession.account.requests.last()->reject("no");
    ASSERT_TRUE(eventWait::until([&] { return bobWatch->has("destroyed"); }));
    // Refusing ends the request as "complete", without "started" and without "failed".
    EXPECT_EQ((QStringList { "complete", "destroyed" }), bobWatch->events);
    // A message after the refusal arrives behind anything bob sent before.
    bobSession.connection->sendMessage(kAnn, { { "text/plain", utf16("after") } }, 2);
    // Both packets would travel on bob's one connection, so once his message is recorded, an
    // acknowledgement sent earlier would be there too. Without this wait the empty list below
    // would prove nothing.
    ASSERT_TRUE(waitForSent(1, 0x1008));
    EXPECT_TRUE(sent(1, kAcknowledgement).isEmpty());
    EXPECT_TRUE(annWatch->events.isEmpty());
}

// A refusal after the acceptance is the cancel of the transfer under way.
TEST_F(MrimTransferTest, ACancelledReceiptDropsThePeerAndRemovesThePartialFile)
{
    MrimSession& bobSession = bob();
    CMrimFilePeer sender(kAnn);
    ASSERT_TRUE(sender.listen());
    // Three of the ten bytes offered, and then nothing.
    sender.serve("a.txt", "012");
    TransferWatch* const bobWatch = offerToBob(bobSession, 5, 10, "a.txt;10;", sender.address() + ';');
    ASSERT_TRUE(bobWatch);
    IConnectionRequest* const incoming = bobSession.account.requests.last();
    incoming->accept(inFolder());
    // Three of ten bytes have been counted for the file and for the whole offer, so the cancel
    // below hits a transfer that is truly under way.
    ASSERT_TRUE(eventWait::until([&] { return bobWatch->progress().contains("progress a.txt 3 10 3 10"); }))
        << bobWatch->events.join(", ").toStdString();
    // Without this check the absence of the file after the cancel could also mean that it was
    // never created.
    ASSERT_TRUE(QFileInfo::exists(inPath("a.txt")));

    incoming->reject(QString());
    ASSERT_TRUE(eventWait::until([&] { return bobWatch->has("destroyed"); }));
    EXPECT_FALSE(QFileInfo::exists(inPath("a.txt")));
    // The remote end must see its socket close, or it would go on waiting for a receiver that has
    // left.
    EXPECT_TRUE(eventWait::until([&] { return sender.wasClosed(); }));
    EXPECT_FALSE(bobWatch->has("failed"));
}

// Bob runs out of addresses and reports that through the server. His acknowledgement names ann and
// cookie 1, which is also the pair of her own held offer, so her transfer fails with his.
TEST_F(MrimTransferTest, WhenNoAddressConnectsBothSidesFail)
{
    MrimSession& annSession = ann();
    MrimSession& bobSession = bob();
    // ann's own offer stays with the stand-in; bob hears one whose
    // addresses refuse him, under the same cookie.
    TransferWatch* const annWatch = heldOffer(annSession);
    ASSERT_TRUE(annWatch);
    // Both objects live to the end of the test, so their ports are still refusing when bob gets
    // round to them.
    RefusingPort const refusingFirst;
    RefusingPort const refusingSecond;
    QString const first = QStringLiteral("127.0.0.1:%1").arg(refusingFirst.port());
    QString const second = QStringLiteral("127.0.0.1:%1").arg(refusingSecond.port());
    TransferWatch* const bobWatch = offerToBob(bobSession, 1, 3, "a.txt;3;", first + ';' + second + ';');
    ASSERT_TRUE(bobWatch);
    bobSession.account.requests.last()->accept(inFolder());

    ASSERT_TRUE(eventWait::until([&] { return bobWatch->ended() && annWatch->ended(); }))
        << bobWatch->events.join(", ").toStdString();
    // Two lines in list order: each address was tried once, and the second only followed the
    // first.
    EXPECT_EQ(
        (QStringList { "[MAILRU_TRANSFER]\tConnecting to: " + first, "[MAILRU_TRANSFER]\tConnecting to: " + second }),
        loggedStarting("[MAILRU_TRANSFER]\tConnecting to:"));
    Acknowledgement ack;
    ASSERT_EQ(1, sent(1, kAcknowledgement).size());
    ASSERT_TRUE(readAcknowledgement(sent(1, kAcknowledgement).first().body, &ack));
    // Status 2 reports the failure to ann. It is the single acknowledgement sent, so no acceptance
    // went out before a connection stood.
    EXPECT_EQ(2u, ack.status);
    EXPECT_EQ(1u, ack.cookie);
    // No "started" on either side, since no connection was made.
    EXPECT_EQ(QStringList { "failed" }, bobWatch->events);
    EXPECT_EQ(QStringList { "failed" }, annWatch->events);
}

// A refused address fails at once, but one that gives no answer has to be left by a timeout of the
// receiver's own, after which the next address must still deliver the file.
TEST_F(MrimTransferTest, AnAttemptThatIsNeverAnsweredGivesWayToTheNextAddress)
{
    MrimSession& bobSession = bob();
    HangingPort hanging;
    // Port 0 means that the setup of the full queue failed, and the test would then measure
    // something else.
    ASSERT_NE(0, hanging.port());
    CMrimFilePeer sender(kAnn);
    ASSERT_TRUE(sender.listen());
    sender.serve("a.txt", "abc");
    QString const silent = QStringLiteral("127.0.0.1:%1").arg(hanging.port());
    TransferWatch* const bobWatch = offerToBob(bobSession, 3, 3, "a.txt;3;", silent + ';' + sender.address() + ';');
    ASSERT_TRUE(bobWatch);
    // The next address and its file come after the attempt that runs out.
    shortenIntervals(kMeasuredAfterStepsScale);
    bobSession.account.requests.last()->accept(inFolder());

    ASSERT_TRUE(eventWait::until([&] { return bobWatch->has("destroyed"); }))
        << bobWatch->events.join(", ").toStdString();
    EXPECT_EQ((QStringList { "[MAILRU_TRANSFER]\tConnecting to: " + silent,
                  "[MAILRU_TRANSFER]\tConnecting to: " + sender.address() }),
        loggedStarting("[MAILRU_TRANSFER]\tConnecting to:"));
    // Shows that the first address was left by the deadline and not by a refusal, which would also
    // lead on to the second.
    EXPECT_TRUE(logged("[MAILRU_TRANSFER]\tNo answer in time"));
    EXPECT_EQ(QByteArray("abc"), readFile(inPath("a.txt")));
}

// Cookies are counted by each sender, so several transfers can share cookie 1 at one account.
// Direction, peer and cookie together pick the right one.
TEST_F(MrimTransferTest, OffersAndAcknowledgementsReachOnlyTheTransferOfTheirDirectionPeerAndCookie)
{
    MrimSession& annSession = ann();
    MrimSession& bobSession = bob();
    annSession.connection->sendFiles(kBob, { writeFile(outPath("a.txt"), "abc") });
    TransferWatch* const annWatch = watchLast(annSession);
    ASSERT_TRUE(waitForCall(bobSession, "onRequest"));

    // bob's first offer carries cookie 1 too, and so does a stranger's.
    bobSession.connection->sendFiles(kAnn, { writeFile(outPath("b.txt"), "defg") });
    m_standIn.injectFileOffer(kEcho, kAnn, 1, 5, "c.txt;5;", "127.0.0.1:1;");
    // Three calls: ann's own outgoing request, bob's offer and the one from echo. A lookup by
    // cookie alone would have swallowed one of the offers.
    ASSERT_TRUE(waitForCall(annSession, "onRequest", 3));
    EXPECT_EQ((QStringList { "onRequest(4)", "onRequest(3)", "onRequest(3)" }), callsNamed(annSession, "onRequest"));
    // The two offers come from different sources and may arrive in either order, so they are
    // sorted before the comparison. The first request is skipped because it is ann's own.
    QStringList offers;
    for (IConnectionRequest const* const request : annSession.account.requests.mid(1))
        offers << QStringLiteral("%1 %2")
                      .arg(request->parameterValue("from").toString())
                      .arg(request->parameterValue("size").toULongLong());
    offers.sort();
    EXPECT_EQ((QStringList { "bob@mail.ru 4", "echo@mail.ru 5" }), offers);

    // Failure acknowledgements for no transfer of ann's are dropped.
    m_standIn.injectFileAck(kEcho, kAnn, 2, 1);
    // The packet before had a wrong peer with the right cookie; this one has the right peer with a
    // wrong cookie. Both carry status 2, so a match on either part alone would end ann's transfer.
    m_standIn.injectFileAck(kBob, kAnn, 2, 7);
    // Waiting until both were logged as dropped makes sure they were handled before ann's events
    // are found empty.
    ASSERT_TRUE(eventWait::until(
        [&] { return loggedStarting("[MAILRU_TRANSFER]\tAn acknowledgement for no transfer").size() == 2; }));
    EXPECT_TRUE(annWatch->events.isEmpty()) << annWatch->events.join(", ").toStdString();

    // ann's transfer still goes through.
    m_watches.push_back(std::make_unique<TransferWatch>(bobSession.account.requests.first()));
    // Bob's newest request is his own offer of b.txt, so watchLast would watch the wrong one. The
    // incoming offer is his first request.
    TransferWatch* const bobWatch = m_watches.back().get();
    bobSession.account.requests.first()->accept(inFolder());
    ASSERT_TRUE(eventWait::until([&] { return annWatch->ended() && bobWatch->has("destroyed"); }));
    EXPECT_TRUE(annWatch->has("complete"));
    EXPECT_EQ(QByteArray("abc"), readFile(inPath("a.txt")));
}

// Three entries in the address list are unusable: the unspecified address, a multicast address and
// a host name. The receiver has to pass over them without an attempt and reach the fourth.
TEST_F(MrimTransferTest, TheReceiverTriesOnlyUsableAddressesAndNeverReplacesAFile)
{
    MrimSession& bobSession = bob();
    CMrimFilePeer sender(kAnn);
    ASSERT_TRUE(sender.listen());
    sender.serve("a.txt", "new");
    // Takes the offered name beforehand, which forces the receiver to choose another.
    writeFile(inPath("a.txt"), "old file");
    TransferWatch* const bobWatch
        = offerToBob(bobSession, 9, 3, "a.txt;3;", "0.0.0.0:1;224.0.0.1:80;host.example:80;" + sender.address() + ';');
    ASSERT_TRUE(bobWatch);
    // The folder is given with a trailing slash here and without one elsewhere; both must lead to
    // the same place.
    bobSession.account.requests.last()->accept(inFolder() + '/');

    ASSERT_TRUE(eventWait::until([&] { return bobWatch->has("destroyed"); }))
        << bobWatch->events.join(", ").toStdString();
    // One line for four entries: the unusable ones did not even start an attempt.
    EXPECT_EQ(QStringList { "[MAILRU_TRANSFER]\tConnecting to: " + sender.address() },
        loggedStarting("[MAILRU_TRANSFER]\tConnecting to:"));
    EXPECT_EQ(1, sender.connections());
    EXPECT_EQ((QList<QByteArray> { "MRA_FT_HELLO bob@mail.ru", "MRA_FT_GET_FILE a.txt" }), sender.lines());
    // The request line is the 16 bytes of the word, the 5 of the name and
    // one zero byte.
    QByteArray const request = sender.received().mid(int(strlen("MRA_FT_HELLO bob@mail.ru")) + 1);
    EXPECT_EQ(22, request.size());
    // The zero byte is appended by hand because a QByteArray built from a literal stops before its
    // terminator.
    EXPECT_EQ(QByteArray("MRA_FT_GET_FILE a.txt") + '\0', request);

    EXPECT_EQ(QByteArray("old file"), readFile(inPath("a.txt")));
    EXPECT_EQ(QByteArray("new"), readFile(inPath("a (1).txt")));
    // Progress names the file as it was stored, not as it was offered, so the user can find it.
    EXPECT_TRUE(bobWatch->progress().contains("progress a (1).txt 3 3 3 3"));
    EXPECT_TRUE(bobWatch->has("complete"));
}

// TCP keeps no message borders, so a line may come in pieces. The sender must gather it up to the
// zero byte and neither answer nor refuse a partial hello.
TEST_F(MrimTransferTest, AHelloSplitAcrossTwoReadsIsAcceptedAtTheSecond)
{
    TransferWatch* const annWatch = heldOffer(ann());
    ASSERT_TRUE(annWatch);
    // Status 1 for cookie 1. With the acknowledgement already in, the hello is answered when it is
    // complete and not held back.
    m_standIn.injectFileAck(kBob, kAnn, 1, 1);

    CMrimFilePeer receiver(kBob);
    receiver.connectTo(annListeningPort());
    ASSERT_TRUE(eventWait::until([&] { return receiver.isConnected(); }));
    receiver.write("MRA_FT_HELLO bo");
    // The first part counts 15 bytes: 12 for the word, one blank and "bo". Waiting for this line
    // ensures that it was read by itself; written back to back, both parts could arrive in a
    // single read and the test would show nothing.
    ASSERT_TRUE(waitForLog("[MRIM_TRANSFER_PARSER]\tNew data on socket. Size: 15"));
    EXPECT_TRUE(receiver.received().isEmpty());
    EXPECT_TRUE(annWatch->events.isEmpty());
    receiver.write(QByteArray("b@mail.ru") + '\0');
    ASSERT_TRUE(eventWait::until([&] { return !receiver.received().isEmpty(); }));
    EXPECT_EQ(peerLine("MRA_FT_HELLO ann@mail.ru"), QString::fromLatin1(receiver.received().toHex()));
    // The hello starts the transfer once, although it took two reads.
    EXPECT_EQ(QStringList { "started" }, annWatch->events);
}

// Checks three gates of the sender in turn: the address in the hello, a second connection once the
// peer is chosen, and the name in a file request.
TEST_F(MrimTransferTest, TheSenderServesOnlyItsOwnPeerAndOnlyTheNamesItOffered)
{
    TransferWatch* const annWatch = heldOffer(ann());
    ASSERT_TRUE(annWatch);
    quint16 const port = annListeningPort();
    m_standIn.injectFileAck(kBob, kAnn, 1, 1);

    // A stranger's hello is refused and its socket closed; ann goes on
    // listening.
    CMrimFilePeer stranger(QStringLiteral("mallory@mail.ru"));
    stranger.connectTo(port);
    ASSERT_TRUE(eventWait::until([&] { return stranger.isConnected(); }));
    stranger.write(CMrimFilePeer::line("MRA_FT_HELLO mallory@mail.ru"));
    ASSERT_TRUE(eventWait::until([&] { return stranger.wasClosed(); }));
    EXPECT_TRUE(stranger.received().isEmpty());
    // The refused stranger leaves no mark on the transfer: it neither starts nor fails, and the
    // same port serves bob next.
    EXPECT_TRUE(annWatch->events.isEmpty());

    CMrimFilePeer receiver(kBob);
    receiver.connectTo(port);
    ASSERT_TRUE(eventWait::until([&] { return receiver.isConnected(); }));
    receiver.write(CMrimFilePeer::line("MRA_FT_HELLO bob@mail.ru"));
    ASSERT_TRUE(eventWait::until([&] { return !receiver.received().isEmpty(); }));

    // Once bob's hello is in, nobody else gets in.
    CMrimFilePeer late(kBob);
    // This one even carries bob's address, so it is turned away because the place is taken and not
    // because of what it says.
    late.connectTo(port);
    ASSERT_TRUE(eventWait::until([&] { return late.wasClosed(); }));
    EXPECT_TRUE(late.received().isEmpty());
    EXPECT_TRUE(receiver.isConnected());

    // "t" is no offered file's name, though "a.txt" ends with it.
    receiver.write(CMrimFilePeer::line("MRA_FT_GET_FILE t"));
    ASSERT_TRUE(eventWait::until([&] { return receiver.wasClosed(); }));
    // Just the greeting was sent. A request matched by the end of a name would have added the
    // three bytes of a.txt.
    EXPECT_EQ(peerLine("MRA_FT_HELLO ann@mail.ru"), QString::fromLatin1(receiver.received().toHex()));
    ASSERT_TRUE(eventWait::until([&] { return annWatch->ended(); }));
    // A request for a name outside the offer ends the transfer as failed and is not passed over.
    EXPECT_EQ((QStringList { "started", "failed" }), annWatch->events);
}

// The file bytes follow one another on one connection, so the sender must stop at the size it
// promised, whatever the file holds by then.
TEST_F(MrimTransferTest, AFileThatGrewAfterTheOfferIsSentAtItsOfferedSize)
{
    MrimSession& annSession = ann();
    MrimSession& bobSession = bob();
    QString const grown = writeFile(outPath("a.txt"), "0123456789");
    annSession.connection->sendFiles(kBob, { grown, writeFile(outPath("b.txt"), "abcde") });
    TransferWatch* const annWatch = watchLast(annSession);
    ASSERT_TRUE(waitForCall(bobSession, "onRequest"));
    // Rewritten after the offer has reached bob, so the promised size of 10 stands while the file
    // now has 15 bytes.
    writeFile(grown, "0123456789+more");
    TransferWatch* const bobWatch = watchLast(bobSession);
    bobSession.account.requests.last()->accept(inFolder());

    ASSERT_TRUE(eventWait::until([&] { return bobWatch->has("destroyed") && annWatch->ended(); }))
        << bobWatch->events.join(", ").toStdString();
    EXPECT_EQ(QByteArray("0123456789"), readFile(inPath("a.txt")));
    // The second file arriving whole shows that the five extra bytes did not spill into it.
    EXPECT_EQ(QByteArray("abcde"), readFile(inPath("b.txt")));
    EXPECT_TRUE(bobWatch->has("complete"));
    EXPECT_TRUE(annWatch->has("complete"));
}

// The name of a request is the rest of its line, blanks and all; the
// offer's next file follows.
TEST_F(MrimTransferTest, AFileWhoseNameHoldsBlanksIsServedAndTheNextFollows)
{
    MrimSession& annSession = ann();
    MrimSession& bobSession = bob();
    annSession.connection->sendFiles(
        kBob, { writeFile(outPath("summer photo 1.jpg"), "0123"), writeFile(outPath("b.txt"), "abcde") });
    TransferWatch* const annWatch = watchLast(annSession);
    ASSERT_TRUE(waitForCall(bobSession, "onRequest"));
    TransferWatch* const bobWatch = watchLast(bobSession);
    bobSession.account.requests.last()->accept(inFolder());

    ASSERT_TRUE(eventWait::until([&] { return annWatch->ended(); }));
    // Checked before the wait for bob, so that a name ann does not recognise shows up here with
    // her events and not as a timeout on his side.
    ASSERT_TRUE(annWatch->has("complete")) << annWatch->events.join(", ").toStdString();
    ASSERT_TRUE(eventWait::until([&] { return bobWatch->has("destroyed"); }))
        << bobWatch->events.join(", ").toStdString();
    EXPECT_EQ(QByteArray("0123"), readFile(inPath("summer photo 1.jpg")));
    EXPECT_EQ(QByteArray("abcde"), readFile(inPath("b.txt")));
    EXPECT_TRUE(bobWatch->has("complete"));
}

// Sixteen bytes come for a file offered at ten. The receiver keeps the first ten and closes the
// connection, so a sender cannot write more to disk than was shown to the user.
TEST_F(MrimTransferTest, ASenderThatSendsPastTheSizeLosesTheConnection)
{
    MrimSession& bobSession = bob();
    CMrimFilePeer sender(kAnn);
    ASSERT_TRUE(sender.listen());
    sender.serve("a.txt", "0123456789surplus");
    TransferWatch* const bobWatch = offerToBob(bobSession, 4, 10, "a.txt;10;", sender.address() + ';');
    ASSERT_TRUE(bobWatch);
    bobSession.account.requests.last()->accept(inFolder());

    // Waits for either ending and does not say which; the content and the closed connection are
    // what count here.
    ASSERT_TRUE(eventWait::until([&] { return bobWatch->ended(); }));
    EXPECT_EQ(QByteArray("0123456789"), readFile(inPath("a.txt")));
    ASSERT_TRUE(eventWait::until([&] { return sender.wasClosed(); }));
}

// A stalled file costs its own waiting time and not the whole transfer. The offer totals 15 bytes,
// ten for the file that stops after three and five for the next.
TEST_F(MrimTransferTest, AFileThatStopsComingIsGivenUpAndTheNextIsAskedFor)
{
    MrimSession& bobSession = bob();
    CMrimFilePeer sender(kAnn);
    ASSERT_TRUE(sender.listen());
    sender.serve("a.txt", "012");
    sender.serve("b.txt", "abcde");
    TransferWatch* const bobWatch = offerToBob(bobSession, 4, 15, "a.txt;10;b.txt;5;", sender.address() + ';');
    ASSERT_TRUE(bobWatch);
    // The next file comes after the one that stops.
    shortenIntervals(kMeasuredAfterStepsScale);
    bobSession.account.requests.last()->accept(inFolder());

    ASSERT_TRUE(eventWait::until([&] { return bobWatch->has("destroyed"); }))
        << bobWatch->events.join(", ").toStdString();
    // What had come of the stalled file stays on disk, unlike after a cancel by the user, and the
    // request as a whole still reports "complete".
    EXPECT_EQ(QByteArray("012"), readFile(inPath("a.txt")));
    EXPECT_EQ(QByteArray("abcde"), readFile(inPath("b.txt")));
    EXPECT_TRUE(bobWatch->has("complete"));
}

// Bob's address is public: whoever names it in a hello before bob's
// acknowledgement has come through the server is held unanswered, and
// served once it has; a later hello finds the listener closed.
TEST_F(MrimTransferTest, NoPeerIsServedBeforeTheRecipientsAcknowledgement)
{
    TransferWatch* const annWatch = heldOffer(ann());
    ASSERT_TRUE(annWatch);
    quint16 const port = annListeningPort();
    QString const held = QStringLiteral("[MAILRU_TRANSFER]\tUser valid. Held until the acknowledgement");

    CMrimFilePeer receiver(kBob);
    receiver.connectTo(port);
    ASSERT_TRUE(eventWait::until([&] { return receiver.isConnected(); }));
    receiver.write(CMrimFilePeer::line("MRA_FT_HELLO bob@mail.ru"));
    ASSERT_TRUE(waitForLog(held));
    // Another's acknowledgement of the cookie lets nobody in.
    m_standIn.injectFileAck(kEcho, kAnn, 1, 1);
    // The foreign acknowledgement has to be handled before the checks below, or they would pass
    // merely because it was still on its way.
    ASSERT_TRUE(eventWait::until(
        [&] { return !loggedStarting("[MAILRU_TRANSFER]\tAn acknowledgement for no transfer").isEmpty(); }));
    EXPECT_TRUE(receiver.received().isEmpty());
    EXPECT_TRUE(annWatch->events.isEmpty());

    m_standIn.injectFileAck(kBob, kAnn, 1, 1);
    // The greeting goes to the connection that was held; the peer does not have to say hello
    // again.
    ASSERT_TRUE(eventWait::until([&] { return !receiver.received().isEmpty(); }));
    EXPECT_EQ(peerLine("MRA_FT_HELLO ann@mail.ru"), QString::fromLatin1(receiver.received().toHex()));
    CMrimFilePeer late(kBob);
    late.connectTo(port);
    receiver.write(CMrimFilePeer::line("MRA_FT_GET_FILE a.txt"));
    ASSERT_TRUE(eventWait::until([&] { return annWatch->ended(); }));
    EXPECT_TRUE(annWatch->has("complete"));
    // The file follows the greeting as bare bytes with no header, so the stream simply ends with
    // its content.
    EXPECT_TRUE(eventWait::until([&] { return receiver.received().endsWith("abc"); }));
    ASSERT_TRUE(eventWait::until([&] { return late.wasClosed(); }));
    EXPECT_TRUE(late.received().isEmpty());
}

// A stranger that says bob's hello after bob's own, as anyone who read
// the offer's address may, leaves nothing to tell them apart by: nobody is
// served, and the user learns why.
TEST_F(MrimTransferTest, TwoHellosByTheAcknowledgementServeNobodyAndTheUserIsTold)
{
    TransferWatch* const annWatch = heldOffer(ann());
    ASSERT_TRUE(annWatch);
    quint16 const port = annListeningPort();
    QString const held = QStringLiteral("[MAILRU_TRANSFER]\tUser valid. Held until the acknowledgement");
    CMrimFilePeer receiver(kBob);
    CMrimFilePeer stranger(kBob);
    for (CMrimFilePeer* const peer : { &receiver, &stranger }) {
        // Counted and compared because both peers produce the same line: waiting for its presence
        // would succeed at once for the second peer, before ann had read its hello.
        int const before = loggedStarting(held).size();
        peer->connectTo(port);
        ASSERT_TRUE(eventWait::until([&] { return peer->isConnected(); }));
        peer->write(CMrimFilePeer::line("MRA_FT_HELLO bob@mail.ru"));
        ASSERT_TRUE(eventWait::until([&] { return loggedStarting(held).size() > before; }));
    }

    m_standIn.injectFileAck(kBob, kAnn, 1, 1);
    ASSERT_TRUE(eventWait::until([&] { return annWatch->ended(); }));
    EXPECT_TRUE(annWatch->has("failed"));
    // The reason is a value of its own, so the user can be told that someone else claimed to be
    // the recipient and not just that the transfer failed.
    EXPECT_EQ(annWatch->failure, NRequests::failureContested);
    // Both are dropped, the real recipient too, since ann cannot tell which of them he is.
    ASSERT_TRUE(eventWait::until([&] { return receiver.wasClosed() && stranger.wasClosed(); }));
    EXPECT_TRUE(receiver.received().isEmpty());
    EXPECT_TRUE(stranger.received().isEmpty());
}

// A stranger fills ann's waiting list before bob's client connects, so
// that bob's connection is turned away, and says bob's hello, with a
// request for the file, on one of his own.
struct FloodCase
{
    // Becomes part of the test's name, so it must hold only characters GoogleTest accepts there
    // and differ from the other cases.
    char const* name;
    // Where the stranger connects from: bob's address or elsewhere.
    char const* from;
    // Whether the hello comes after bob's acknowledgement has reached ann.
    bool afterAcknowledgement;
};

// Found by GoogleTest through the argument's namespace. Without it a failing case would be printed
// as raw bytes.
void PrintTo(FloodCase const& a_case, std::ostream* a_out)
{
    *a_out << a_case.name;
}

// The base fixture is already a testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class MrimTransferFloodTest : public MrimTransferTest, public testing::WithParamInterface<FloodCase>
{
};

// Bob's client acknowledges as soon as it counts itself connected, even
// when ann turned it away; the stranger's hello is then the only one. No
// wait of ann's scaled down: the transfer must not end by a timeout.
TEST_P(MrimTransferFloodTest, ATurnedAwayPeerLeavesTheTransferContestedAndNoStrangerGetsAByte)
{
    FloodCase const& run = GetParam();
    NZylNetwork::setTimeScale(1);
    MrimSession& annSession = ann();
    MrimSession& bobSession = bob();
    annSession.connection->sendFiles(kBob, { writeFile(outPath("a.txt"), "abc") });
    TransferWatch* const annWatch = watchLast(annSession);
    ASSERT_TRUE(waitForSent(0, kOffer));
    ASSERT_TRUE(waitForCall(bobSession, "onRequest"));
    TransferWatch* const bobWatch = watchLast(bobSession);

    quint16 const port = annListeningPort();
    QByteArray const request
        = CMrimFilePeer::line("MRA_FT_HELLO bob@mail.ru") + CMrimFilePeer::line("MRA_FT_GET_FILE a.txt");
    std::vector<std::unique_ptr<CMrimFilePeer>> stranger;
    // Fills the list exactly to its bound, so the next connection, which is bob's, is the one
    // turned away.
    for (int count = 0; count < NZylNetwork::NMailRu::CMrimTransferConnection::kMaxWaitingPeers; ++count) {
        stranger.push_back(std::make_unique<CMrimFilePeer>(kBob));
        stranger.back()->connectTo(port, QHostAddress(QString::fromLatin1(run.from)));
        ASSERT_TRUE(eventWait::until([&] { return stranger.back()->isConnected(); }));
    }
    CMrimFilePeer& speaker = *stranger.front();
    if (!run.afterAcknowledgement) {
        speaker.write(request);
        // Makes certain the hello was read before bob accepts; otherwise this case could turn into
        // the one where it comes after.
        ASSERT_TRUE(waitForLog(QStringLiteral("[MAILRU_TRANSFER]\tUser valid. Held until the acknowledgement")));
    }

    bobSession.account.requests.last()->accept(inFolder());
    ASSERT_TRUE(waitForSent(1, kAcknowledgement));
    if (run.afterAcknowledgement) {
        // Ann may fail the transfer on the acknowledgement itself, so either sign will do. Waiting
        // for the log line alone would tie the test to one of two valid courses.
        ASSERT_TRUE(eventWait::until([&] {
            return annWatch->ended() || logged(QStringLiteral("[MAILRU_TRANSFER]\tThe recipient acknowledged"));
        }));
        // Ann may have closed this connection already, and then there is nothing left to write to.
        if (!speaker.wasClosed())
            speaker.write(request);
    }

    ASSERT_TRUE(eventWait::until([&] { return annWatch->ended() && bobWatch->ended(); }))
        << annWatch->events.join(", ").toStdString() << " / " << bobWatch->events.join(", ").toStdString();
    EXPECT_TRUE(annWatch->has("failed"));
    // The exact reason matters: a timeout would also end in "failed", but would say nothing about
    // the full waiting list.
    EXPECT_EQ(NRequests::failureContested, annWatch->failure);
    EXPECT_TRUE(bobWatch->has("failed"));
    // Looks at the silent connections as well as the speaker, for none of them may receive even
    // the greeting.
    for (std::size_t index = 0; index < stranger.size(); ++index) {
        EXPECT_TRUE(eventWait::until([&] { return stranger.at(index)->wasClosed(); })) << index;
        EXPECT_TRUE(stranger.at(index)->received().isEmpty()) << index;
    }
}

// Two source addresses times two moments of the hello give four cases, so neither the address nor
// the timing alone can decide the outcome.
INSTANTIATE_TEST_SUITE_P(Floods, MrimTransferFloodTest,
    testing::Values(FloodCase { "HelloBeforeFromBobsAddress", "127.0.0.1", false },
        FloodCase { "HelloBeforeFromElsewhere", "127.0.0.2", false },
        FloodCase { "HelloAfterFromBobsAddress", "127.0.0.1", true },
        FloodCase { "HelloAfterFromElsewhere", "127.0.0.2", true }),
    [](testing::TestParamInfo<FloodCase> const& a_info) { return std::string(a_info.param.name); });

// Bob's client acknowledges through the server first and says its hello on
// its own connection after: on the way, the hello may come in after the
// acknowledgement. A stranger connected meanwhile who said bob's hello,
// before the acknowledgement or after it, must not get a byte.
struct LateHelloCase
{
    char const* name;
    // False: the stranger's hello is already held when the acknowledgement arrives. True: it is
    // sent once ann has logged the acknowledgement.
    bool strangerAfterAcknowledgement;
};

void PrintTo(LateHelloCase const& a_case, std::ostream* a_out)
{
    *a_out << a_case.name;
}

class MrimLateHelloTest : public MrimTransferTest, public testing::WithParamInterface<LateHelloCase>
{
};

// Plays bob's side by hand so that his hello can be placed last. Ann may end the transfer or
// answer him, but an early hello from someone else must not win by being the first.
TEST_P(MrimLateHelloTest, AStrangersHelloAheadOfTheRecipientsLateOneGetsNoByte)
{
    TransferWatch* const annWatch = heldOffer(ann());
    ASSERT_TRUE(annWatch);
    quint16 const port = annListeningPort();
    QByteArray const request
        = CMrimFilePeer::line("MRA_FT_HELLO bob@mail.ru") + CMrimFilePeer::line("MRA_FT_GET_FILE a.txt");
    CMrimFilePeer receiver(kBob);
    CMrimFilePeer stranger(kBob);
    // Both are connected before the acknowledgement comes, so ann has two candidates at that
    // moment even if just one has spoken, or neither.
    for (CMrimFilePeer* const peer : { &receiver, &stranger }) {
        peer->connectTo(port);
        ASSERT_TRUE(eventWait::until([&] { return peer->isConnected(); }));
    }
    if (!GetParam().strangerAfterAcknowledgement) {
        stranger.write(request);
        ASSERT_TRUE(waitForLog(QStringLiteral("[MAILRU_TRANSFER]\tUser valid. Held until the acknowledgement")));
    }
    // Bob's client, connected, acknowledges.
    m_standIn.injectFileAck(kBob, kAnn, 1, 1);
    ASSERT_TRUE(waitForLog(QStringLiteral("[MAILRU_TRANSFER]\tThe recipient acknowledged")));
    if (GetParam().strangerAfterAcknowledgement)
        stranger.write(request);
    // Bob's hello, held up on the way, comes once the stranger was dealt with.
    eventWait::until([&] { return annWatch->ended() || !stranger.received().isEmpty() || stranger.wasClosed(); });
    // The wait before this does not check its result: ann may also keep the stranger waiting
    // without an answer, and then it simply runs out.
    receiver.write(CMrimFilePeer::line("MRA_FT_HELLO bob@mail.ru"));
    // Ann fails the transfer as contested, or greets bob alone.
    ASSERT_TRUE(eventWait::until([&] { return annWatch->ended() || !receiver.received().isEmpty(); }));
    EXPECT_TRUE(stranger.received().isEmpty()) << stranger.received().toStdString();
    // Bob says hello here but asks for no file, so "complete" could only come from serving
    // somebody else.
    EXPECT_FALSE(annWatch->has("complete"));
}

// Between bob's client and ann's listener: what bob writes is held until
// released, what ann writes goes through, and a close of either side
// closes the other.
class HoldingForwarder
{
public:
    // Carries a single connection: there is one pair of sockets, and a second client would take
    // the place of the first in m_in.
    explicit HoldingForwarder(quint16 a_target)
    {
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this, a_target] {
            m_in = m_server.nextPendingConnection();
            m_out.connectToHost(QHostAddress::LocalHost, a_target);
            QObject::connect(m_in, &QTcpSocket::readyRead, [this] {
                QByteArray const bytes = m_in->readAll();
                // Before the release the bytes pile up in m_held, after it they pass straight on.
                // Reading them in both cases keeps the client unaware that its hello is stuck.
                if (m_released)
                    m_out.write(bytes);
                else
                    m_held += bytes;
            });
            QObject::connect(&m_out, &QTcpSocket::readyRead, [this] { m_in->write(m_out.readAll()); });
            // These two connections point at each other but do not loop, because
            // disconnectFromHost does nothing on a socket that is already unconnected.
            QObject::connect(&m_out, &QTcpSocket::disconnected, m_in, &QTcpSocket::disconnectFromHost);
            QObject::connect(m_in, &QTcpSocket::disconnected, &m_out, &QTcpSocket::disconnectFromHost);
        });
    }
    QString address() const { return QStringLiteral("127.0.0.1:%1").arg(m_server.serverPort()); }
    // True once the client has written something, which tells the test that the hello is really
    // caught on the way.
    bool holds() const { return !m_held.isEmpty(); }
    void release()
    {
        // What was held goes out before anything read later, so the target sees the bytes in the
        // order they were written.
        m_released = true;
        m_out.write(m_held);
        m_held.clear();
    }

private:
    // Declared first and so destroyed last: the socket in m_in is its child and must still exist
    // when m_out goes, since a disconnect of m_out reaches for it.
    QTcpServer m_server;
    QTcpSocket* m_in = nullptr;
    QTcpSocket m_out;
    QByteArray m_held;
    bool m_released = false;
};

// The same against bob's own client, whose hello the way holds up until
// his acknowledgement has reached ann through the server.
TEST_P(MrimLateHelloTest, AgainstTheRecipientsClientNoStrangerGetsAByteAndBobGetsTheFileOrIsTold)
{
    MrimSession& annSession = ann();
    MrimSession& bobSession = bob();
    TransferWatch* const annWatch = heldOffer(annSession);
    ASSERT_TRUE(annWatch);
    quint16 const port = annListeningPort();
    QByteArray const request
        = CMrimFilePeer::line("MRA_FT_HELLO bob@mail.ru") + CMrimFilePeer::line("MRA_FT_GET_FILE a.txt");
    CMrimFilePeer stranger(kBob);
    stranger.connectTo(port);
    ASSERT_TRUE(eventWait::until([&] { return stranger.isConnected(); }));
    if (!GetParam().strangerAfterAcknowledgement) {
        stranger.write(request);
        ASSERT_TRUE(waitForLog(QStringLiteral("[MAILRU_TRANSFER]\tUser valid. Held until the acknowledgement")));
    }

    HoldingForwarder way(port);
    // The offer carries cookie 1, like ann's held one, so bob's acknowledgement finds her
    // transfer. Its address list names the forwarder and not ann's port, which puts his connection
    // under the test's control.
    TransferWatch* const bobWatch = offerToBob(bobSession, 1, 3, "a.txt;3;", way.address() + ';');
    ASSERT_TRUE(bobWatch);
    bobSession.account.requests.last()->accept(inFolder());
    ASSERT_TRUE(waitForLog(QStringLiteral("[MAILRU_TRANSFER]\tThe recipient acknowledged")));
    // Together with the log line before, this fixes the order under test: the acknowledgement has
    // reached ann while the hello has not.
    ASSERT_TRUE(eventWait::until([&] { return way.holds(); })) << "bob's hello";
    if (GetParam().strangerAfterAcknowledgement)
        stranger.write(request);
    eventWait::until([&] { return annWatch->ended() || !stranger.received().isEmpty() || stranger.wasClosed(); });
    way.release();

    ASSERT_TRUE(eventWait::until([&] { return annWatch->ended() && bobWatch->ended(); }))
        << annWatch->events.join(", ").toStdString() << " / " << bobWatch->events.join(", ").toStdString();
    EXPECT_TRUE(stranger.received().isEmpty()) << stranger.received().toStdString();
    // Two outcomes are allowed. Either bob has the file and ann agrees, or she gave up and names
    // the contest as the reason.
    if (bobWatch->has("complete"))
        EXPECT_TRUE(annWatch->has("complete"));
    else
        EXPECT_EQ(NRequests::failureContested, annWatch->failure);
}

// Covers both tests of this fixture, the scripted recipient and the real client, which makes four
// runs.
INSTANTIATE_TEST_SUITE_P(LateHellos, MrimLateHelloTest,
    testing::Values(LateHelloCase { "StrangerBeforeTheAcknowledgement", false },
        LateHelloCase { "StrangerAfterTheAcknowledgement", true }),
    [](testing::TestParamInfo<LateHelloCase> const& a_info) { return std::string(a_info.param.name); });

// Silent connections are limited in two ways. A single one is closed after a while, and a crowd
// beyond the bound ends the transfer, because bob might be among those turned away.
TEST_F(MrimTransferTest, PeersThatNeverSayHelloAreBoundedInNumberAndTime)
{
    TransferWatch* const annWatch = heldOffer(ann());
    ASSERT_TRUE(annWatch);
    // Shortened once the offer is out, so that sign-on and offer keep their full deadlines and
    // just the wait for a hello runs fast.
    shortenIntervals();
    quint16 const port = annListeningPort();
    CMrimFilePeer idle(kBob);
    idle.connectTo(port);
    EXPECT_TRUE(eventWait::until([&] { return idle.wasClosed(); }));
    EXPECT_TRUE(idle.received().isEmpty());
    EXPECT_TRUE(logged(QStringLiteral("[MAILRU_TRANSFER]\tA peer waited too long")));

    // Unscaled, no wait ends while the flood comes in. The recipient may be
    // among the first: the further ones are turned away.
    NZylNetwork::setTimeScale(1);
    int const bound = NZylNetwork::NMailRu::CMrimTransferConnection::kMaxWaitingPeers;
    std::vector<std::unique_ptr<CMrimFilePeer>> silent;
    // Three more than the list holds, so some are certain to be turned away.
    for (int count = 0; count < bound + 3; ++count) {
        silent.push_back(std::make_unique<CMrimFilePeer>(kBob));
        silent.back()->connectTo(port);
        // A connection past the bound may be closed before it is seen as connected, so either
        // state lets the loop go on.
        ASSERT_TRUE(eventWait::until([&] { return silent.back()->isConnected() || silent.back()->wasClosed(); }));
    }
    // The one turned away may have been the recipient: nobody is served.
    for (std::size_t index = 0; index < silent.size(); ++index)
        EXPECT_TRUE(eventWait::until([&] { return silent.at(index)->wasClosed(); })) << index;
    EXPECT_TRUE(eventWait::until([&] { return annWatch->ended(); }));
    EXPECT_EQ(NRequests::failureContested, annWatch->failure);
}

// The world's file bots, so that a user can try a transfer each way: one
// fetches whatever it is offered, the other answers a text with its file.
TEST_F(MrimTransferTest, TheFileBotsTakeFilesAndOfferOne)
{
    QString const taker = QStringLiteral("files@mail.ru");
    QString const giver = QStringLiteral("sender@mail.ru");
    // Both bots join the world before ann signs on and differ only in the kind of file service
    // they offer.
    for (auto const& [address, kind] :
        { std::pair { taker, QStringLiteral("receive") }, std::pair { giver, QStringLiteral("send") } }) {
        NSandbox::NMrim::MrimUser bot;
        bot.address = address;
        bot.files = kind;
        m_standIn.world().users << bot;
    }
    MrimSession& annSession = ann();
    annSession.connection->sendFiles(taker,
        { writeFile(outPath("a.txt"), "0123456789"), writeFile(outPath("e.txt"), {}),
            writeFile(outPath("b.txt"), "abc") });
    // This local hides the fixture's method of the same name for the rest of the test.
    TransferWatch* const sent = watchLast(annSession);
    ASSERT_TRUE(eventWait::until([&] { return sent->ended(); })) << sent->events.join(", ").toStdString();
    EXPECT_TRUE(sent->has("complete")) << sent->events.join(", ").toStdString();
    // The total is 10 + 0 + 3 = 13. The empty file sits in the middle, so the one after it shows
    // that the bot went on past it.
    EXPECT_TRUE(sent->progress().contains("progress b.txt 3 3 13 13")) << sent->events.join(", ").toStdString();

    // Ann's outgoing transfer is already in the list, so the bot's offer is recognised by the list
    // growing and not by its being filled.
    int const before = annSession.account.requests.size();
    annSession.connection->sendMessage(giver, { { QStringLiteral("text/plain"), "x" } }, 9);
    ASSERT_TRUE(eventWait::until([&] { return annSession.account.requests.size() > before; }));
    IConnectionRequest* const offer = annSession.account.requests.last();
    TransferWatch* const received = watchLast(annSession);
    EXPECT_EQ(giver, offer->parameterValue("from").toString());
    EXPECT_EQ(QStringList { NSandbox::NMrim::CMrimStandIn::offeredFileName() },
        offer->parameterValue("files").toStringList());
    offer->accept(inFolder());
    ASSERT_TRUE(eventWait::until([&] { return received->ended(); })) << received->events.join(", ").toStdString();
    EXPECT_TRUE(received->has("complete")) << received->events.join(", ").toStdString();
    EXPECT_EQ(NSandbox::NMrim::CMrimStandIn::offeredFileContent(),
        readFile(inPath(NSandbox::NMrim::CMrimStandIn::offeredFileName())));
}

// ann and the "send" bot, whose offer lies as each test tells it.
class MrimOfferTest : public MrimTransferTest
{
protected:
    using OfferLie = NSandbox::NMrim::CMrimStandIn::OfferLie;
    static inline QString const kBot = QStringLiteral("sender@mail.ru");
    // The start of the line logged for a refused offer; the reason follows directly, so a test can
    // compare the whole line.
    static inline QString const kRefused
        = QStringLiteral("[MAILRU_TRANSFER]\tAn offer from sender@mail.ru is refused: ");

    // Runs before ann signs on in the test body, so the bot is part of the world she meets.
    MrimOfferTest()
    {
        NSandbox::NMrim::MrimUser bot;
        bot.address = kBot;
        bot.files = QStringLiteral("send");
        m_standIn.world().users << bot;
    }

    // ann writes to the bot, which offers its file: the request ann was
    // given, or null when she refused the offer.
    IConnectionRequest* botOffer(MrimSession& a_ann, OfferLie const& a_lie)
    {
        // Set before the message, since the message is what makes the bot send its offer.
        m_standIn.setOfferLie(a_lie);
        // Requests and log lines pile up over several calls within one test, so the answer to this
        // call is found by comparing with the counts taken here.
        int const before = a_ann.account.requests.size();
        int const refusals = loggedStarting(kRefused).size();
        // Raised first, so the messages of one test carry the cookies 1, 2, 3 and so on and do not
        // share one.
        a_ann.connection->sendMessage(kBot, { { QStringLiteral("text/plain"), "x" } }, ++m_messageCookie);
        EXPECT_TRUE(eventWait::until(
            [&] { return a_ann.account.requests.size() > before || loggedStarting(kRefused).size() > refusals; }));
        // Null also when neither sign came in time, but then the expectation above has already
        // failed the test.
        return a_ann.account.requests.size() > before ? a_ann.account.requests.last() : nullptr;
    }

    quint64 m_messageCookie = 0;
};

// An offer shown as 3 bytes must not bring a million; one of 20,000 names
// is not listed; a name with a NUL would be stored under its first part.
TEST_F(MrimOfferTest, AnOfferThatBreaksItsTotalItsBoundsOrItsNamesIsRefusedSayingWhy)
{
    MrimSession& annSession = ann();
    struct Case
    {
        OfferLie lie;
        QString why;
    };
    // 19999 additional names and the bot's own file make 20000. The large size is 2^40 + 2^32 =
    // 1103806595072: past the bound by 2^32, and with its low 32 bits all zero, so a size cut to
    // 32 bits would read as 0 and slip through.
    Case const cases[] = {
        { { QString(), 1000000, 3u, 0 }, QStringLiteral("files of 1000000 bytes in an offer of 3") },
        { { QString(), 0, std::nullopt, 19999 }, QStringLiteral("20000 files, past the 500 an offer may bring") },
        { { QString(), (quint64(1) << 40) + (quint64(1) << 32), std::nullopt, 0 },
            QStringLiteral("1103806595072 bytes, past the 1099511627776 an offer may bring") },
        { { QStringLiteral("evil.sh") + QChar(0) + QStringLiteral(".jpg"), 0, std::nullopt, 0 },
            QStringLiteral("a file name that cannot be stored as it is shown") },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.why.toStdString());
        EXPECT_EQ(nullptr, botOffer(annSession, c.lie));
        // Compares the newest refusal in full, so that each case is refused for its own reason and
        // not for that of another check.
        EXPECT_EQ(kRefused + c.why, loggedStarting(kRefused).value(loggedStarting(kRefused).size() - 1));
    }
    // A refused offer leaves nothing behind, not even an empty file.
    EXPECT_TRUE(QDir(inFolder()).isEmpty());
    // The bot's honest offer still comes.
    IConnectionRequest* const honest = botOffer(annSession, {});
    ASSERT_TRUE(honest);
    EXPECT_EQ(quint64(NSandbox::NMrim::CMrimStandIn::offeredFileContent().size()),
        honest->parameterValue("size").toULongLong());
}

// The offer lists, and the folder gets, the name as it is stored: no hidden
// file, no option, nothing that turns the text round or breaks the line.
TEST_F(MrimOfferTest, AReceivedFileIsStoredUnderTheNameTheOfferShows)
{
    MrimSession& annSession = ann();
    struct Case
    {
        QString sent;
        QString stored;
    };
    // Each troublesome character becomes one underscore and the rest stays. U+202E turns the text
    // after it round, so "photo", the mark and "gpj.sh" would be displayed as "photohs.jpg", a
    // script that looks like a picture; stored as "photo_gpj.sh" it shows what it is.
    Case const cases[] = {
        { QStringLiteral(".bash_profile"), QStringLiteral("_bash_profile") },
        { QStringLiteral("photo") + QChar(0x202E) + QStringLiteral("gpj.sh"), QStringLiteral("photo_gpj.sh") },
        { QStringLiteral("-rf"), QStringLiteral("_rf") },
        { QStringLiteral("a\nb.txt"), QStringLiteral("a_b.txt") },
    };
    QStringList stored;
    for (Case const& c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        IConnectionRequest* const offer = botOffer(annSession, { c.sent, 0, std::nullopt, 0 });
        ASSERT_TRUE(offer);
        // The user decides by this list, so it must already hold the stored name and not the one
        // that was sent.
        EXPECT_EQ(QStringList { c.stored }, offer->parameterValue("files").toStringList());
        TransferWatch* const received = watchLast(annSession);
        offer->accept(inFolder());
        ASSERT_TRUE(eventWait::until([&] { return received->ended(); })) << received->events.join(", ").toStdString();
        EXPECT_TRUE(received->has("complete")) << received->events.join(", ").toStdString();
        EXPECT_EQ(NSandbox::NMrim::CMrimStandIn::offeredFileContent(), readFile(inPath(c.stored)));
        stored << c.stored;
    }
    stored.sort();
    // Hidden and system entries are listed too, so a file stored under its raw name, such as one
    // with a leading dot, would make the lists differ.
    EXPECT_EQ(stored, QDir(inFolder()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name));
}

} // namespace
