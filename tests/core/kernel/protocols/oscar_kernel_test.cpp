#include "fakes/protocol_kernel.h"

#include "bosserver.h"
#include "loginserver.h"
#include "world.h"

namespace {

QString const kOscarKernelAlice = QStringLiteral("100001");
QString const kOscarKernelBob = QStringLiteral("100002");

// Alice and Bob of the default world, each in the other's list, as two ICQ
// accounts of one Zyl account on the stand-in's login and BOS servers.
class OscarKernelTest : public ProtocolKernelTest
{
protected:
    OscarKernelTest()
    {
        EXPECT_TRUE(m_login.listen());
        EXPECT_TRUE(m_bos.listen());
        m_login.setBosAddress(m_bos.address());
    }

    Ptr<NKernel::CAccount> icqAccount(QString const& a_uin, QString const& a_password)
    {
        return addAccount(
            a_uin, a_password, Protocol(QStringLiteral("icq://")), Network(QStringLiteral("icq")), m_login.port());
    }

    sandbox::oscar::World m_oscarWorld = sandbox::oscar::World::fromJson(defaultWorld());
    sandbox::oscar::LoginServer m_login { m_oscarWorld };
    sandbox::oscar::BosServer m_bos { m_oscarWorld, m_login };
};

TEST_F(OscarKernelTest, AMessageGoesEachWayAndIsReportedDelivered)
{
    Ptr<NKernel::CAccount> const alice = icqAccount(kOscarKernelAlice, QStringLiteral("secret1"));
    Ptr<NKernel::CAccount> const bob = icqAccount(kOscarKernelBob, QStringLiteral("secret2"));
    ASSERT_TRUE(signOn());

    QString const greeting = QStringLiteral("<mm><p>Привет,<br>Bob</p></mm>");
    Ptr<IMessage> const toBob = send(contactOf(alice, kOscarKernelBob), greeting);
    Ptr<IMessage> const atBob = incomingFrom(bob, kOscarKernelAlice);
    ASSERT_TRUE(atBob);
    EXPECT_EQ(atBob->formattedtext(), greeting);
    EXPECT_TRUE(waitForDelivery(toBob));

    QString const answer = QStringLiteral("<mm><p>Hi &lt;Alice&gt;</p></mm>");
    Ptr<IMessage> const toAlice = send(contactOf(bob, kOscarKernelAlice), answer);
    Ptr<IMessage> const atAlice = incomingFrom(alice, kOscarKernelBob);
    ASSERT_TRUE(atAlice);
    EXPECT_EQ(atAlice->formattedtext(), answer);
    EXPECT_TRUE(waitForDelivery(toAlice));
}

} // namespace
