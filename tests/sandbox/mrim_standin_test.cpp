#include "mrimstandin.h"
#include "support/qt_printers.h"

#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

using namespace NSandbox::NMrim;

namespace {

// A plain client of the stand-in.
class MrimStandInTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_standIn.listen());
        m_client.connectToHost(QHostAddress::LocalHost, m_standIn.port());
        ASSERT_TRUE(m_client.waitForConnected(5000));
        ASSERT_TRUE(QTest::qWaitFor([this] { return m_standIn.connectionCount() == 1; }));
    }

    // Everything the client receives until a_size bytes are there.
    QByteArray receive(int a_size)
    {
        QTest::qWaitFor([&] {
            m_received += m_client.readAll();
            return m_received.size() >= a_size;
        });
        return m_received;
    }

    CMrimStandIn m_standIn;
    QTcpSocket m_client;
    QByteArray m_received;
};

TEST_F(MrimStandInTest, ItRecordsPacketsAndAnswersWithTheirSeq)
{
    m_standIn.answer(0x1001, { { 0x1002, ul(30) } });
    m_client.write(packet(7, 0x1001, lps(QStringLiteral("ab"), true)) + packet(8, 0x1006, {}));
    QByteArray const answer = packet(7, 0x1002, ul(30));
    EXPECT_EQ(answer, receive(answer.size()));
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_standIn.received(0).size() == 2; }));
    WirePacket const first = m_standIn.received(0).first();
    EXPECT_EQ(7u, first.seq);
    EXPECT_EQ(0x1001u, first.msg);
    EXPECT_EQ(8u, first.dlen);
    EXPECT_EQ(QByteArray::fromHex("04000000 61006200"), first.body);

    m_standIn.push(0x1009, lps(QString::fromUtf8("При"), false));
    QByteArray const pushed = packet(0, 0x1009, QByteArray::fromHex("03000000 CFF0E8"));
    EXPECT_EQ(answer + pushed, receive(answer.size() + pushed.size()));
}

TEST_F(MrimStandInTest, FaultsReplaceOrShapeTheAnswer)
{
    m_standIn.answer(0x1024, { { 0x1025, lps(QByteArray("key")) } });
    m_standIn.fault(0x1024, CMrimStandIn::Fault::Pieces, 5);
    m_client.write(packet(1, 0x1024, {}));
    QByteArray const answer = packet(1, 0x1025, lps(QByteArray("key")));
    EXPECT_EQ(answer, receive(answer.size()));

    m_standIn.fault(0x1006, CMrimStandIn::Fault::Garbage, 3);
    m_client.write(packet(2, 0x1006, {}));
    EXPECT_EQ(answer + "\xAB\xAB\xAB", receive(answer.size() + 3));

    m_standIn.fault(0x1038, CMrimStandIn::Fault::Close);
    m_client.write(packet(3, 0x1038, {}));
    EXPECT_TRUE(QTest::qWaitFor([this] { return m_client.state() == QAbstractSocket::UnconnectedState; }));
}

} // namespace
