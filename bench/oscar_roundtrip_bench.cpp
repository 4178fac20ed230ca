// 1,000 messages from A to B through the in-process OSCAR stand-in, timed
// from A's sendMessage to B's onMessageReceived, against a raw TCP echo of
// the same byte count over the same loopback in the same run. Prints p50
// and p99 of each and their ratios.

#include "network/fakes/sample_protocol.h"
#include "support/oscarparty.h"

#include "bosserver.h"
#include "loginserver.h"
#include "oscarconnection.h"
#include "oscaricqprotocol.h"
#include "world.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTextCodec>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using namespace NZylNetwork;
using namespace NZylNetwork::NOscar;
using sandbox::oscar::ListItem;
using sandbox::oscar::User;

constexpr int kRoundtripMessages = 1000;
// Limits each single wait, not the whole run.
constexpr int kRoundtripWaitMs = 10000;
// The 04/06 frame of the timed text: FLAP and SNAC headers and its body.
constexpr int kRoundtripFrameBytes = 6 + 10 + 8 + 2 + 1 + 6 + 4 + 14 + 4 + 4;

// Both in microseconds.
struct Percentiles
{
    double p50 = 0;
    double p99 = 0;
};

// Sorts its own copy and takes the element at the rounded-down index: of 1,000 times, p50 is index
// 499 (from 499.5) and p99 index 989 (from 989.01). The vector must not be empty, which main
// checks first.
Percentiles percentilesOf(std::vector<double> a_micros)
{
    std::sort(a_micros.begin(), a_micros.end());
    auto const at = [&](double a_share) { return a_micros.at(std::size_t(a_share * (a_micros.size() - 1))); };
    return { at(0.50), at(0.99) };
}

// Sends one message at a time and waits for its arrival before the next, so the times hold no
// queueing behind earlier messages. An empty result means that a step failed or timed out.
std::vector<double> messageTimes(QByteArray const& a_text)
{
    sandbox::oscar::World world;
    User alice { QStringLiteral("100001"), QStringLiteral("secret1"), QStringLiteral("Alice"), false, {} };
    User bob { QStringLiteral("100002"), QStringLiteral("secret2"), QStringLiteral("Bob"), false, {} };
    world.addUser(alice);
    world.addUser(bob);
    sandbox::oscar::LoginServer login(world);
    sandbox::oscar::BosServer bos(world, login);
    if (!login.listen() || !bos.listen())
        return {};
    // The address is read once bos listens and handed to login before either party signs on.
    login.setBosAddress(bos.address());
    CSampleProtocolPlugin plugin;
    auto* const icq = new COscarIcqProtocol(&plugin);
    plugin.registerProtocol(icq);
    OscarBenchParty sender(alice.uin, alice.password, login.port(), icq, kRoundtripWaitMs);
    OscarBenchParty receiver(bob.uin, bob.password, login.port(), icq, kRoundtripWaitMs);
    // Both sign-ons must succeed, and the world must show Bob as online before the first message
    // goes out to him.
    if (!sender.signOn() || !receiver.signOn()
        || !benchSpinUntil([&] { return world.user(bob.uin)->online; }, kRoundtripWaitMs))
        return {};
    int received = 0;
    receiver.account.afterCall
        = [&](AccountCall const& a_call) { received += a_call.name == QLatin1String("onMessageReceived"); };
    std::vector<double> micros;
    QHash<QString, QVariant> const message { { QStringLiteral("text/html"), a_text } };
    for (int index = 0; index < kRoundtripMessages; ++index) {
        // The count before the send tells this message's arrival from the earlier ones.
        int const before = received;
        QElapsedTimer timer;
        timer.start();
        sender.connection->sendMessage(bob.uin, message, quint64(index + 10));
        if (!benchSpinUntil([&] { return received > before; }, kRoundtripWaitMs))
            return {};
        micros.push_back(timer.nsecsElapsed() / 1000.0);
        // Cleared after the time is taken, so that the recorded calls neither pile up over the run
        // nor count in a figure.
        sender.account.calls.clear();
        receiver.account.calls.clear();
    }
    // The callback refers to the local counter, which is destroyed before the receiver; without
    // this a late call would touch a dead variable.
    receiver.account.afterCall = nullptr;
    return micros;
}

// Server and client share this thread, so their slots run only while benchSpinUntil lets events
// through. Each payload crosses the loopback twice, as a message does on its way to the server and
// on to B.
std::vector<double> echoTimes(int a_bytes)
{
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost))
        return {};
    QTcpSocket* echo = nullptr;
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        echo = server.nextPendingConnection();
        QObject::connect(echo, &QTcpSocket::readyRead, [&] { echo->write(echo->readAll()); });
    });
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, server.serverPort());
    // The client may be connected before the server's slot has run; waiting for echo as well makes
    // sure that the answering side is in place.
    if (!benchSpinUntil([&] { return client.state() == QAbstractSocket::ConnectedState && echo; }, kRoundtripWaitMs))
        return {};
    QByteArray const payload(a_bytes, 'x');
    std::vector<double> micros;
    for (int index = 0; index < kRoundtripMessages; ++index) {
        QElapsedTimer timer;
        timer.start();
        client.write(payload);
        qint64 got = 0;
        if (!benchSpinUntil(
                [&] {
                    // TCP may deliver the payload in pieces, so the sizes are added up until all
                    // of it is back.
                    got += client.readAll().size();
                    return got >= a_bytes;
                },
                kRoundtripWaitMs))
            return {};
        micros.push_back(timer.nsecsElapsed() / 1000.0);
    }
    return micros;
}

} // namespace

int main(int argc, char** argv)
{
    // Set before the application object, which picks its platform plugin when constructed; a value
    // from the user stays.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    QByteArray const text = QTextCodec::codecForName("UTF-16BE")->fromUnicode(QStringLiteral("hi"));
    std::vector<double> const messages = messageTimes(text);
    // The constant adds up to 59 bytes, its 6 for the uin matching Bob's six digits; the text's
    // own bytes come on top.
    std::vector<double> const echoes = echoTimes(kRoundtripFrameBytes + int(text.size()));
    if (messages.empty() || echoes.empty()) {
        std::fprintf(stderr, "oscar_roundtrip: a run did not finish\n");
        return 1;
    }
    Percentiles const ours = percentilesOf(messages);
    Percentiles const baseline = percentilesOf(echoes);
    std::printf("messages through the stand-in: p50 %.1f us, p99 %.1f us\n", ours.p50, ours.p99);
    std::printf("raw TCP echo of %d bytes:      p50 %.1f us, p99 %.1f us\n", kRoundtripFrameBytes + int(text.size()),
        baseline.p50, baseline.p99);
    // Above 1 the message path is slower than the bare echo: 300 us against 100 us prints 3.00.
    std::printf("ratio p50 %.2f, p99 %.2f\n", ours.p50 / baseline.p50, ours.p99 / baseline.p99);
    return 0;
}
