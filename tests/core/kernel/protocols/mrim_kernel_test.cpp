#include "fakes/protocol_kernel.h"

#include "mrimloginserver.h"
#include "mrimstandin.h"
#include "mrimworld.h"

#include <QTextCodec>

#include <algorithm>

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

// An offline text as real servers write it, mail headers with CRLF lines,
// is made a message of the pool (whose creation the history stores) before
// the server is told to delete it.
TEST_F(MrimKernelTest, AnOfflineTextInMailFormReachesThePoolBeforeTheServerDeletesIt)
{
    QString const bob = QStringLiteral("bob@mail.ru");
    QString const text = QStringLiteral("Пока тебя не было");
    QByteArray const body = QTextCodec::codecForName("UTF-16LE")->fromUnicode(text).toBase64();
    m_standIn.injectOffline(QStringLiteral("ann@mail.ru"),
        "From: bob@mail.ru\r\nDate: Fri, 18 Dec 2026 00:44:33 GMT\r\nX-MRIM-Flags: 00100000\r\n"
        "Content-Type: text/plain; charset=UTF-16LE\r\nContent-Transfer-Encoding: base64\r\n\r\n"
            + body + "\r\n");
    int pooledAtDeletion = -1;
    QObject::connect(&m_standIn, &NSandbox::NMrim::CMrimStandIn::packetReceived, [&](int, quint32 a_msg) {
        if (a_msg == 0x101E && pooledAtDeletion < 0)
            pooledAtDeletion = std::count_if(m_created.cbegin(), m_created.cend(),
                [](MessagePtr const& a_message) { return a_message->isIncoming(); });
    });
    Ptr<NKernel::CAccount> const ann = addAccount(QStringLiteral("ann@mail.ru"), QStringLiteral("annsecret"),
        Protocol(QStringLiteral("mailru://")), Network(QStringLiteral("mailru")), m_login.port());
    ASSERT_TRUE(signOn());

    Ptr<IMessage> const offline = incomingFrom(ann, bob);
    ASSERT_TRUE(offline);
    EXPECT_EQ(text, offline->text());
    ASSERT_TRUE(waitFor([&] { return m_standIn.offlineTexts(QStringLiteral("ann@mail.ru")).isEmpty(); }));
    EXPECT_EQ(1, pooledAtDeletion);
}

} // namespace
