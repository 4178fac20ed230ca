/*
 * Drives the login server alone, from the hello to its reply, and checks both what the client
 * receives and what the server recorded. Most tests go through login(), which connects the
 * fixture's client and runs the key and hash exchange; the close test writes its own frame after
 * connecting. An accepted login yields a cookie and the BOS address, a refused one an error code.
 */
#include "sandbox/oscar/standintest.h"

#include "coders/closecoder.h"

#include <gtest/gtest.h>

namespace {

using namespace NZylNetwork;
using sandbox::oscar::LoginServer;
using Packet = CStandInClient::Packet;

class LoginServerTest : public StandInTest
{
protected:
    std::unique_ptr<Packet> login(QString const& a_uin, QString const& a_password)
    {
        // The function returns a value, which rules out a fatal ASSERT. After a failed connect the
        // login is still tried.
        EXPECT_TRUE(m_client.connectTo(m_login.address()));
        return m_client.login(a_uin, a_password);
    }

    CStandInClient m_client;
};

TEST_F(LoginServerTest, RightPasswordGivesTheBosAddressAndACookieItAccepts)
{
    std::unique_ptr<Packet> const reply = login(QStringLiteral("100001"), QStringLiteral("secret1"));
    ASSERT_TRUE(reply);
    EXPECT_FALSE(reply->contains(NValues::ErrorCode));
    EXPECT_EQ(m_bos.address(), reply->value<QString>(NValues::ServerAddress));
    QByteArray const cookie = reply->value<QByteArray>(NValues::Cookie);
    EXPECT_EQ(LoginServer::kCookieSize, cookie.size());
    // Taking a cookie uses it up: the first call returns the user it was issued to, the second a
    // null string.
    EXPECT_EQ(QStringLiteral("100001"), m_login.takeCookie(cookie));
    EXPECT_TRUE(m_login.takeCookie(cookie).isNull());

    QList<int> channels;
    for (sandbox::oscar::ReceivedFrame const& frame : m_login.received())
        channels << frame.channel;
    // The three frames are those CStandInClient::login() writes: the channel 1 opening, the key
    // request 17/06 and the hashed password 17/02. A further frame there would change this list.
    EXPECT_EQ(QList<int>({ 1, 2, 2 }), channels);
    EXPECT_EQ(0x0006, m_login.received().at(1).snac.subtype);
    EXPECT_EQ(0x0002, m_login.received().at(2).snac.subtype);
}

TEST_F(LoginServerTest, PasswordIsCheckedOnItsFirstEightCharacters)
{
    // The world holds "12345678" for this user, so the login succeeds only if the ninth character
    // is left out.
    std::unique_ptr<Packet> const reply = login(QStringLiteral("100002"), QStringLiteral("123456789"));
    ASSERT_TRUE(reply);
    EXPECT_FALSE(reply->contains(NValues::ErrorCode));
    EXPECT_EQ(LoginServer::kCookieSize, reply->value<QByteArray>(NValues::Cookie).size());
}

TEST_F(LoginServerTest, CloseFrameEndsTheConnection)
{
    ASSERT_TRUE(m_client.connectTo(m_login.address()));
    // On channel 4 packet() adds no SNAC header, just the FLAP one.
    m_client.write<NZylNetwork::NOscar::CCloseCoder>(*m_client.packet(4));
    EXPECT_TRUE(m_client.waitForDisconnect());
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
    // value() gives an empty array here whether the cookie is absent or empty.
    EXPECT_TRUE(reply->value<QByteArray>(NValues::Cookie).isEmpty());
}

// The last argument names each case after its first field, so those names must be unique and hold
// only characters gtest accepts in test names.
INSTANTIATE_TEST_SUITE_P(Refusals, LoginRefusalTest,
    testing::Values(Refusal { "WrongPassword", "100001", "wrong", 0x0005 },
        Refusal { "UnknownUin", "999999", "secret1", 0x0001 }, Refusal { "Blocked", "100003", "secret3", 0x0018 }),
    [](testing::TestParamInfo<Refusal> const& a_info) { return std::string(a_info.param.name); });

} // namespace
