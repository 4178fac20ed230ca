// The relay stand-in pairs a create and a join of one cookie, relays bytes
// between them, and goes away cleanly whatever its clients still hold.
#include "support/event_wait.h"

#include "oftproxy.h"

#include <QTcpSocket>
#include <QtEndian>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using sandbox::oftproxy::OftProxy;

QByteArray u16(quint16 a_value)
{
    QByteArray bytes(2, '\0');
    qToBigEndian(a_value, bytes.data());
    return bytes;
}

QByteArray u64(quint64 a_value)
{
    QByteArray bytes(8, '\0');
    qToBigEndian(a_value, bytes.data());
    return bytes;
}

// A create (2) or, with a port, a join (4) of a_cookie.
QByteArray command(quint16 a_command, quint64 a_cookie, quint16 a_port = 0)
{
    QByteArray const name("100001");
    QByteArray body = u16(0x044A) + u16(a_command) + QByteArray(6, '\0') + char(name.size()) + name;
    if (a_command == 4)
        body += u16(a_port);
    body += u64(a_cookie);
    return u16(quint16(body.size())) + body;
}

// Both ends of a_relays relays, each of which has carried a byte each way.
std::vector<std::unique_ptr<QTcpSocket>> pairRelays(OftProxy& a_proxy, int a_relays)
{
    std::vector<std::unique_ptr<QTcpSocket>> ends;
    for (int relay = 0; relay < a_relays; ++relay) {
        auto creator = std::make_unique<QTcpSocket>();
        auto joiner = std::make_unique<QTcpSocket>();
        quint64 const cookie = 0x1000 + quint64(relay);
        creator->connectToHost(a_proxy.address(), a_proxy.port());
        creator->write(command(2, cookie));
        EXPECT_TRUE(eventWait::until([&] { return creator->bytesAvailable() > 0; }));
        creator->readAll();
        joiner->connectToHost(a_proxy.address(), a_proxy.port());
        joiner->write(command(4, cookie, a_proxy.port()));
        EXPECT_TRUE(eventWait::until([&] { return a_proxy.relays() == relay + 1; }));
        EXPECT_TRUE(eventWait::until([&] { return creator->bytesAvailable() > 0 && joiner->bytesAvailable() > 0; }));
        creator->readAll();
        joiner->readAll();
        creator->write("c");
        joiner->write("j");
        EXPECT_TRUE(eventWait::until([&] { return creator->bytesAvailable() > 0 && joiner->bytesAvailable() > 0; }));
        EXPECT_EQ(QByteArray("j"), creator->readAll());
        EXPECT_EQ(QByteArray("c"), joiner->readAll());
        ends.push_back(std::move(creator));
        ends.push_back(std::move(joiner));
    }
    return ends;
}

struct EndCase
{
    int relays;
    // One end has closed, unseen by the proxy yet, when it goes.
    bool oneClosed;
};

class OftProxyEndTest : public testing::TestWithParam<EndCase>
{
};

TEST_P(OftProxyEndTest, TheProxyGoesWithItsRelaysOpenAndTheirEndsSeeThemClose)
{
    auto proxy = std::make_unique<OftProxy>();
    ASSERT_TRUE(proxy->listenOnFreeLoopback());
    std::vector<std::unique_ptr<QTcpSocket>> const ends = pairRelays(*proxy, GetParam().relays);
    if (GetParam().oneClosed)
        ends.front()->close();
    proxy.reset();
    for (std::size_t index = GetParam().oneClosed ? 1 : 0; index < ends.size(); ++index) {
        EXPECT_TRUE(eventWait::until([&] { return ends.at(index)->state() == QAbstractSocket::UnconnectedState; }))
            << index;
    }
}

INSTANTIATE_TEST_SUITE_P(Relays, OftProxyEndTest,
    testing::Values(EndCase { 1, false }, EndCase { 2, false }, EndCase { 1, true }, EndCase { 2, true }));

} // namespace
