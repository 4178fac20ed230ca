/*
 * Checks how the socket and FLAP parser turn a byte stream into packets, whatever way the bytes
 * are split into reads. A scripted server plays the steps, and the recording socket notes how many
 * packets each parseData() call queued. The fixture takes each packet on its signal and notes how
 * many steps had been played by then, which shows when it was delivered.
 */
#include "network/fakes/buffers.h"
#include "network/fakes/scriptedbyteserver.h"
#include "oscar/fakes/oscarframes.h"

#include "parsers/flapparser.h"

#include <zyl/network/ximsocket.h>

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using namespace NZylNetwork;
using namespace NZylNetwork::NOscar;

using Packet = XPacket<CFlapParser>;

// Records what each parseData call returned.
class CRecordingSocket : public XIMSocket<CFlapParser>
{
public:
    QList<int> queuedPerRead;

protected:
    int parseData() override
    {
        // The real parsing is left unchanged; only its return value is noted on the way.
        int const queued = XIMSocket::parseData();
        queuedPerRead << queued;
        return queued;
    }
};

constexpr int kFlapWaitMs = 5000;

// A channel-2 frame of family 2 with a body of a_bodySize bytes.
QByteArray flapSnacFrame(unsigned short a_sequence, int a_bodySize)
{
    QByteArray frame = hex("2A 02");
    frame += char(a_sequence >> 8);
    frame += char(a_sequence & 0xFF);
    frame += char(0);
    // The length covers the 10-byte SNAC header and the body. Its high byte is fixed at 0, so
    // a_bodySize may be at most 245.
    frame += char(10 + a_bodySize);
    return frame + hex("0002 0003 0000 00000007") + QByteArray(a_bodySize, '\x11');
}

class FlapStreamTest : public testing::Test
{
protected:
    // Connects to a server playing a_script and takes every packet as it comes.
    void play(QList<CScriptedByteServer::Step> const& a_script)
    {
        m_server = std::make_unique<CScriptedByteServer>(a_script);
        QObject::connect(&m_socket, &CIMSocket::newPacket, [this] {
            // One packet is taken for each signal, so the queue ends up empty only if every queued
            // packet was announced.
            m_packets.push_back(m_socket.takePacket());
            m_stepsPlayedAtDelivery << m_server->stepsPlayed();
        });
        ASSERT_TRUE(m_socket.connectToHost(m_server->address(), false));
    }

    bool waitForPackets(size_t a_count)
    {
        return QTest::qWaitFor([&] { return m_packets.size() >= a_count; }, kFlapWaitMs);
    }

    unsigned short sequenceOf(size_t a_index) const
    {
        return m_packets.at(a_index)->value<_FLAP_HEADER>(NValues::FlapHeader).sequence;
    }

    std::unique_ptr<CScriptedByteServer> m_server;
    CRecordingSocket m_socket;
    std::vector<std::unique_ptr<Packet>> m_packets;
    QList<int> m_stepsPlayedAtDelivery;
};

TEST_F(FlapStreamTest, TwoFramesInOneReadAreQueuedInOneCall)
{
    // The spy is set up before play() so that it sees the signals from the first read.
    QSignalSpy announced(&m_socket, &CIMSocket::newPacket);
    play({ { 0, flapSnacFrame(1, 4) + flapSnacFrame(2, 0) } });

    ASSERT_TRUE(waitForPackets(2));
    // A single entry of 2 proves that one parseData() call queued both frames, instead of leaving
    // the second for a later read.
    EXPECT_EQ(QList<int> { 2 }, m_socket.queuedPerRead);
    EXPECT_EQ(2, announced.count());
    EXPECT_EQ(1, sequenceOf(0));
    EXPECT_EQ(2, sequenceOf(1));
    EXPECT_FALSE(m_socket.hasPackets());
}

TEST_F(FlapStreamTest, FrameInPiecesIsDeliveredWhenItsLastByteArrives)
{
    QByteArray const frame = flapSnacFrame(9, 10);
    // The frame has 6 + 10 + 10 = 26 bytes. The cuts leave the FLAP header alone, then the SNAC
    // header with 2 body bytes, then the last 8.
    play({ { 0, frame.left(6) }, { 30, frame.mid(6, 12) }, { 30, frame.mid(18) } });

    ASSERT_TRUE(waitForPackets(1));
    // Delivery after step 3 shows that no packet was announced while part of the frame was still
    // due.
    EXPECT_EQ(QList<int> { 3 }, m_stepsPlayedAtDelivery);
    EXPECT_EQ(1, m_socket.queuedPerRead.last());
    EXPECT_EQ(9, sequenceOf(0));
    EXPECT_EQ(0x0003, m_packets.front()->value<_SNAC_HEADER>(NValues::SnacHeader).subtype);
    EXPECT_EQ(0, m_socket.bytesAvailable());
}

TEST_F(FlapStreamTest, JunkCostsOneByteEachAndTheFramesOfThatReadAreDeliveredAtOnce)
{
    // Three junk bytes come before the first frame and one between the two, none of them 2A, the
    // byte a frame starts with. The third frame comes in a step of its own.
    play({ { 0, hex("00 FF 13") + flapSnacFrame(1, 2) + hex("42") + flapSnacFrame(2, 0) },
        { 30, flapSnacFrame(3, 0) } });

    ASSERT_TRUE(waitForPackets(3));
    // Frames 1 and 2 arrive with only the first step played, so junk does not hold them back until
    // more data comes.
    EXPECT_EQ(QList<int>({ 1, 1, 2 }), m_stepsPlayedAtDelivery);
    EXPECT_EQ(QList<int>({ 2, 1 }), m_socket.queuedPerRead);
    EXPECT_EQ(1, sequenceOf(0));
    EXPECT_EQ(2, sequenceOf(1));
    EXPECT_EQ(3, sequenceOf(2));
}

TEST_F(FlapStreamTest, BodyOfEachChannelIsReadOverTheSocket)
{
    QByteArray const hello = oscarframes::frame(1, hex("00000001"));
    QByteArray const loginReply
        = oscarframes::snacFrame("0017 0003 0000 00000002  0005 000E 3132372E302E302E313A35313930  0006 0004 01020304");
    QByteArray const closeNotice = oscarframes::frame(4, hex("0009 0002 0018"));
    // The first piece ends 9 bytes into the login reply: its 6-byte FLAP header and 3 bytes of the
    // SNAC header. The parser has to finish the hello and then wait within the next frame.
    play({ { 0, hello + loginReply.left(9) }, { 30, loginReply.mid(9) + closeNotice } });

    ASSERT_TRUE(waitForPackets(3));
    EXPECT_EQ(1u, m_packets.at(0)->value<unsigned int>(NValues::ProtocolVersion));
    // The address comes from TLV 0005, whose length 000E is the 14 characters of the text.
    EXPECT_EQ(QStringLiteral("127.0.0.1:5190"), m_packets.at(1)->value<QString>(NValues::ServerAddress));
    EXPECT_EQ(hex("01020304"), m_packets.at(1)->value<QByteArray>(NValues::Cookie));
    EXPECT_EQ(0x0018, m_packets.at(2)->value<unsigned short>(NValues::ErrorCode));
}

} // namespace
