// A 100 MB file sent straight from A to B, both signed on to the in-process
// OSCAR stand-in, timed from B's accept to B's complete(), against a plain
// copy of the same file over a QTcpSocket pair on the same loopback in the
// same run (read the file, write the socket, write the file). Prints both
// times and their ratio.

#include "network/fakes/sample_protocol.h"
#include "support/oscarparty.h"

#include "bosserver.h"
#include "filetransferrequest.h"
#include "loginserver.h"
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

// Milliseconds from B's accept to B's complete(); -1 when it did not finish.
double transferMs(QString const& a_source, QString const& a_folder)
{
    sandbox::oscar::World world;
    User ann { QStringLiteral("100001"), QStringLiteral("secret1"), QStringLiteral("Ann"), false, {} };
    User bob { QStringLiteral("100002"), QStringLiteral("secret2"), QStringLiteral("Bob"), false, {} };
    world.addUser(ann);
    world.addUser(bob);
    sandbox::oscar::LoginServer login(world);
    sandbox::oscar::BosServer bos(world, login);
    if (!login.listen() || !bos.listen())
        return -1;
    login.setBosAddress(bos.address());
    CSampleProtocolPlugin plugin;
    auto* const icq = new COscarIcqProtocol(&plugin);
    plugin.registerProtocol(icq);
    OscarBenchParty sender(ann.uin, ann.password, login.port(), icq, kOftWaitMs);
    OscarBenchParty receiver(bob.uin, bob.password, login.port(), icq, kOftWaitMs);
    if (!sender.signOn() || !receiver.signOn()
        || !benchSpinUntil([&] { return world.user(bob.uin)->online; }, kOftWaitMs))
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
    return timer.nsecsElapsed() / 1e6;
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
    double const ours = transferMs(source, folder);
    double const baseline = plainCopyMs(source, dir.filePath(QStringLiteral("copy.bin")));
    if (ours < 0 || baseline < 0) {
        std::fprintf(stderr, "oft_transfer: a run did not finish\n");
        return 1;
    }
    std::printf("100 MB through OFT, accept to complete: %.0f ms\n", ours);
    std::printf("100 MB plain socket copy:               %.0f ms\n", baseline);
    std::printf("ratio %.2f\n", ours / baseline);
    return 0;
}
