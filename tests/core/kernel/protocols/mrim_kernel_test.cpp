#include "fakes/protocol_kernel.h"

#include "mrimloginserver.h"
#include "mrimstandin.h"
#include "mrimworld.h"

namespace {

// ann of the default world as an MRIM account on the stand-in's login and
// MRIM servers, whose echo bot answers each text with the same text.
class MrimKernelTest : public ProtocolKernelTest
{
protected:
    MrimKernelTest()
    {
        m_standIn.setWorld(NSandbox::NMrim::MrimWorld::fromJson(defaultWorld()));
        EXPECT_TRUE(m_standIn.listen());
        EXPECT_TRUE(m_login.listen());
        m_login.setServerAddress(m_standIn.address());
    }

    NSandbox::NMrim::CMrimStandIn m_standIn;
    NSandbox::NMrim::CMrimLoginServer m_login;
};

TEST_F(MrimKernelTest, TheEchoBotAnswersWithTheSameText)
{
    QString const echo = QStringLiteral("echo@mail.ru");
    Ptr<NKernel::CAccount> const ann = addAccount(QStringLiteral("ann@mail.ru"), QStringLiteral("annsecret"),
        Protocol(QStringLiteral("mailru://")), Network(QStringLiteral("mailru")), m_login.port());
    ASSERT_TRUE(signOn());

    QString const text = QStringLiteral("<mm><p>Привет,<br>эхо</p></mm>");
    Ptr<IMessage> const sent = send(contactOf(ann, echo), text);
    EXPECT_TRUE(waitForDelivery(sent));
    Ptr<IMessage> const answer = incomingFrom(ann, echo);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->formattedtext(), text);
    EXPECT_EQ(answer->text(), sent->text());
}

} // namespace
