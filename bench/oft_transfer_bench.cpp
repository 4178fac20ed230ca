// A 100 MB file sent from A to B, both signed on to the in-process OSCAR
// stand-in, timed from B's accept to B's complete(): straight, with B's
// address in his presence, and through the rendezvous proxy stand-in, with
// no address given; against a plain copy of the same file over a
// QTcpSocket pair on the same loopback in the same run (read the file,
// write the socket, write the file). Prints the times and their ratios.

#include "network/fakes/sample_protocol.h"
#include "support/oscarparty.h"

#include "bosserver.h"
#include "filetransferrequest.h"
#include "loginserver.h"
#include "oftproxy.h"
#include "oscarconnection.h"
#include "oscaricqprotocol.h"
#include "world.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QHostAddress>
#include <QPointer>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <cstdio>

namespace {

using namespace NZylNetwork;
using namespace NZylNetwork::NOscar;
using sandbox::oscar::ListItem;
using sandbox::oscar::User;

constexpr qint64 kOftFileBytes = 100 * 1024 * 1024;
constexpr int kOftWaitMs = 600000;
constexpr qint64 kOftCopyBlock = 64 * 1024;

bool writeOftSource(QString const& a_path)
{
    QFile file(a_path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray block(1024 * 1024, '\0');
    for (qint64 written = 0; written < kOftFileBytes; written += block.size()) {
        QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(block.data()), block.size() / 4);
        file.write(block);
    }
    return true;
}

enum class Route
{
    // A knows B's address from his presence and serves him straight.
    Direct,
    // No address is given: A proposes a relay of the proxy.
    Relay,
};

// Milliseconds from B's accept to B's complete(); -1 when it did not finish
// or took another route.
double transferMs(QString const& a_source, QString const& a_folder, Route a_route)
{
    sandbox::oscar::World world;
    User ann { QStringLiteral("100001"), QStringLiteral("secret1"), QStringLiteral("Ann"), false, {} };
    User bob { QStringLiteral("100002"), QStringLiteral("secret2"), QStringLiteral("Bob"), false, {} };
    // Each in the other's list, so that each sees the other's presence.
    ann.list << ListItem { QStringLiteral("General"), 1, 0, 1, {} } << ListItem { bob.uin, 1, 2, 0, {} };
    bob.list << ListItem { QStringLiteral("General"), 1, 0, 1, {} } << ListItem { ann.uin, 1, 2, 0, {} };
    world.addUser(ann);
    world.addUser(bob);
    sandbox::oscar::LoginServer login(world);
    sandbox::oscar::BosServer bos(world, login);
    sandbox::oftproxy::OftProxy proxy;
    if (!login.listen() || !bos.listen() || !proxy.listenOnFreeLoopback())
        return -1;
    login.setBosAddress(bos.address());
    bos.messaging().setUserAddressesShown(a_route == Route::Direct);
    CSampleProtocolPlugin plugin;
    auto* const icq = new COscarIcqProtocol(&plugin);
    plugin.registerProtocol(icq);
    OscarBenchParty sender(ann.uin, ann.password, login.port(), icq, kOftWaitMs);
    OscarBenchParty receiver(bob.uin, bob.password, login.port(), icq, kOftWaitMs);
    for (OscarBenchParty* const party : { &sender, &receiver })
        party->account.settingValues.insert(QStringLiteral("fileProxyHost"), proxy.address().toString());
    if (!sender.signOn() || !receiver.signOn()
        || !benchSpinUntil([&] { return world.user(bob.uin)->online; }, kOftWaitMs))
        return -1;
    if (a_route == Route::Direct
        && !benchSpinUntil([&] { return sender.connection->contactAddress(bob.uin) != 0; }, kOftWaitMs))
        return -1;
    sender.connection->sendFiles(bob.uin, { a_source });
    if (!benchSpinUntil([&] { return !receiver.account.requests.isEmpty(); }, kOftWaitMs))
        return -1;
    QPointer<CFileTransferRequest> const request
        = qobject_cast<CFileTransferRequest*>(receiver.account.requests.first()->getQObject());
    if (!request)
        return -1;
    bool done = false;
    bool failed = false;
    QObject::connect(request, &CBaseRequest::complete, [&] { done = true; });
    QObject::connect(request, &CFileTransferRequest::failed, [&] { failed = true; });
    QElapsedTimer timer;
    timer.start();
    request->accept(a_folder);
    if (!benchSpinUntil([&] { return done || failed; }, kOftWaitMs) || failed)
        return -1;
    double const elapsed = timer.nsecsElapsed() / 1e6;
    return proxy.relays() == (a_route == Route::Relay ? 1 : 0) ? elapsed : -1;
}

// Milliseconds of the plain copy; -1 when it did not finish.
double plainCopyMs(QString const& a_source, QString const& a_target)
{
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost))
        return -1;
    QFile target(a_target);
    QFile source(a_source);
    if (!target.open(QIODevice::WriteOnly) || !source.open(QIODevice::ReadOnly))
        return -1;
    qint64 received = 0;
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        QTcpSocket* const incoming = server.nextPendingConnection();
        QObject::connect(incoming, &QTcpSocket::readyRead, [&target, &received, incoming] {
            QByteArray const bytes = incoming->readAll();
            target.write(bytes);
            received += bytes.size();
        });
    });
    QTcpSocket client;
    QObject::connect(&client, &QTcpSocket::bytesWritten, [&] {
        while (client.bytesToWrite() < 4 * kOftCopyBlock && !source.atEnd())
            client.write(source.read(kOftCopyBlock));
    });
    QElapsedTimer timer;
    timer.start();
    client.connectToHost(QHostAddress::LocalHost, server.serverPort());
    if (!benchSpinUntil([&] { return client.state() == QAbstractSocket::ConnectedState; }, kOftWaitMs))
        return -1;
    client.write(source.read(kOftCopyBlock));
    if (!benchSpinUntil([&] { return received >= kOftFileBytes; }, kOftWaitMs))
        return -1;
    target.flush();
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    QTemporaryDir dir;
    QString const source = dir.filePath(QStringLiteral("source.bin"));
    QString const folder = dir.filePath(QStringLiteral("received"));
    if (!dir.isValid() || !writeOftSource(source) || !QDir().mkpath(folder)) {
        std::fprintf(stderr, "oft_transfer: no file to send\n");
        return 1;
    }
    double const direct = transferMs(source, folder, Route::Direct);
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    double const relayed = transferMs(source, folder, Route::Relay);
    double const baseline = plainCopyMs(source, dir.filePath(QStringLiteral("copy.bin")));
    if (direct < 0 || relayed < 0 || baseline < 0) {
        std::fprintf(stderr, "oft_transfer: a run did not finish (direct %.0f, relay %.0f, copy %.0f)\n", direct,
            relayed, baseline);
        return 1;
    }
    std::printf("100 MB through OFT straight, accept to complete:      %.0f ms\n", direct);
    std::printf("100 MB through OFT via the relay, accept to complete: %.0f ms\n", relayed);
    std::printf("100 MB plain socket copy:                            %.0f ms\n", baseline);
    std::printf("ratio straight %.2f, via the relay %.2f\n", direct / baseline, relayed / baseline);
    return 0;
}
