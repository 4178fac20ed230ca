#include "loginserver.h"

#include "coders/oscarauthcoder.h"
#include "coders/snacauthcoder.h"
#include "coders/snacauthlogoncoder.h"
#include "loginhash.h"
#include "parsers/flapparser.h"

#include <zyl/network/ximsocket.h>

#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace NZylNetwork;
using namespace NZylNetwork::NOscar;
using sandbox::oscar::LoginServer;
using sandbox::oscar::User;
using sandbox::oscar::World;

using Packet = XPacket<CFlapParser>;

constexpr int kWaitMs = 5000;

// Signs on at the stand-in the way the client does, with the client's own
// readers and writers: hello and key request on the server's hello, the
// login request on the key.
class LoginServerTest : public testing::Test
{
protected:
    LoginServerTest()
        : m_server(world())
    {
        m_server.setBosAddress(QStringLiteral("127.0.0.1:5191"));
    }

    static World world()
    {
        World world;
        world.addUser({ QStringLiteral("100001"), QStringLiteral("secret1"), QStringLiteral("Alice"), false });
        world.addUser({ QStringLiteral("100002"), QStringLiteral("12345678"), QStringLiteral("Bob"), false });
        world.addUser({ QStringLiteral("100003"), QStringLiteral("secret3"), QStringLiteral("Carol"), true });
        return world;
    }

    // The login reply to a_uin signing on with a_password.
    std::unique_ptr<Packet> login(QString const& a_uin, QString const& a_password)
    {
        m_uin = a_uin;
        m_password = a_password;
        EXPECT_TRUE(m_server.listen());
        QObject::connect(&m_socket, &CIMSocket::newPacket, [this] { onPacket(m_socket.takePacket()); });
        EXPECT_TRUE(m_socket.connectToHost(QStringLiteral("127.0.0.1:%1").arg(m_server.port()), false));
        EXPECT_TRUE(QTest::qWaitFor([this] { return m_reply != nullptr; }, kWaitMs));
        return std::move(m_reply);
    }

private:
    std::unique_ptr<Packet> packet(unsigned char a_channel, unsigned short a_subtype = 0)
    {
        auto packet = std::make_unique<Packet>();
        _FLAP_HEADER header;
        header.channel = a_channel;
        header.sequence = m_sequence++;
        packet->appendValue(header, NValues::FlapHeader);
        packet->appendValue(_SNAC_HEADER { 0x0017, a_subtype, 0, m_requestId++ }, NValues::SnacHeader);
        packet->appendValue(m_uin, NValues::Uin);
        return packet;
    }

    void onPacket(std::unique_ptr<Packet> a_packet)
    {
        if (a_packet->value<_FLAP_HEADER>(NValues::FlapHeader).channel == 1) {
            packet(1)->write<COscarAuthCoder>(&m_socket);
            packet(2, 0x0006)->write<CSnacAuthCoder>(&m_socket);
            return;
        }
        unsigned short const subtype = a_packet->value<_SNAC_HEADER>(NValues::SnacHeader).subtype;
        if (subtype == 0x0007) {
            std::unique_ptr<Packet> request = packet(2, 0x0002);
            request->appendValue(
                loginHash(a_packet->value<QByteArray>(NValues::AuthKey), m_password), NValues::AuthKey);
            request->write<CSnacAuthLogonCoder>(&m_socket);
        } else if (subtype == 0x0003) {
            m_reply = std::move(a_packet);
        }
    }

protected:
    LoginServer m_server;
    XIMSocket<CFlapParser> m_socket;

private:
    QString m_uin;
    QString m_password;
    unsigned short m_sequence = 1;
    unsigned int m_requestId = 1;
    std::unique_ptr<Packet> m_reply;
};

TEST_F(LoginServerTest, RightPasswordGivesTheBosAddressAndACookieItAccepts)
{
    std::unique_ptr<Packet> const reply = login(QStringLiteral("100001"), QStringLiteral("secret1"));
    ASSERT_TRUE(reply);
    EXPECT_FALSE(reply->contains(NValues::ErrorCode));
    EXPECT_EQ(QStringLiteral("127.0.0.1:5191"), reply->value<QString>(NValues::ServerAddress));
    QByteArray const cookie = reply->value<QByteArray>(NValues::Cookie);
    EXPECT_EQ(LoginServer::kCookieSize, cookie.size());
    EXPECT_TRUE(m_server.takeCookie(cookie));
    EXPECT_FALSE(m_server.takeCookie(cookie));

    QList<int> channels;
    for (sandbox::oscar::ReceivedFrame const& frame : m_server.received())
        channels << frame.channel;
    EXPECT_EQ(QList<int>({ 1, 2, 2 }), channels);
    EXPECT_EQ(0x0006, m_server.received().at(1).snac.subtype);
    EXPECT_EQ(0x0002, m_server.received().at(2).snac.subtype);
}

TEST_F(LoginServerTest, PasswordIsCheckedOnItsFirstEightCharacters)
{
    std::unique_ptr<Packet> const reply = login(QStringLiteral("100002"), QStringLiteral("123456789"));
    ASSERT_TRUE(reply);
    EXPECT_FALSE(reply->contains(NValues::ErrorCode));
    EXPECT_EQ(LoginServer::kCookieSize, reply->value<QByteArray>(NValues::Cookie).size());
}

struct Refusal
{
    char const* name;
    char const* uin;
    char const* password;
    long long code;
};

class LoginRefusalTest : public LoginServerTest, public testing::WithParamInterface<Refusal>
{
};

TEST_P(LoginRefusalTest, RefusalCarriesItsCodeAndNoCookie)
{
    std::unique_ptr<Packet> const reply
        = login(QString::fromLatin1(GetParam().uin), QString::fromLatin1(GetParam().password));
    ASSERT_TRUE(reply);
    EXPECT_EQ(GetParam().code, reply->value<long long>(NValues::ErrorCode));
    EXPECT_TRUE(reply->value<QByteArray>(NValues::Cookie).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Refusals, LoginRefusalTest,
    testing::Values(Refusal { "WrongPassword", "100001", "wrong", 0x0005 },
        Refusal { "UnknownUin", "999999", "secret1", 0x0001 }, Refusal { "Blocked", "100003", "secret3", 0x0018 }),
    [](testing::TestParamInfo<Refusal> const& a_info) { return std::string(a_info.param.name); });

} // namespace
