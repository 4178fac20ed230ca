/*
 * Treats the packet as a store of named, typed values that owns what it holds and the reader set
 * on it. Ownership is watched from outside: the use count of a shared pointer shows whether a
 * stored value still lives, and counters raised in the destructors of the reader and the writer
 * show when those die. CDataCoder takes its bytes back out of the packet it was made for, so the
 * write test runs through storing, reading and writing in one pass.
 */
#include <zyl/network/coder.h>
#include <zyl/network/packet.h>

#include <QBuffer>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace NZylNetwork;
using namespace NZylNetwork::NValues;

// A top reader that counts its destruction.
class CCountedReader : public CParser
{
public:
    explicit CCountedReader(int* a_destroyed)
        : m_destroyed(a_destroyed)
    {
    }
    ~CCountedReader() override { ++*m_destroyed; }

private:
    // Not owned: the destructor writes through it, so the int has to outlive the reader.
    int* m_destroyed;
};

using Packet = XPacket<CCountedReader>;

// A global, because write<CDataCoder>() makes the writer itself and leaves no place to pass a
// counter. It keeps its value between tests, so a test sets it to zero before counting.
int g_codersDestroyed = 0;

// Writes the packet's Data; throws when it has none.
class CDataCoder : public CCoder
{
public:
    explicit CDataCoder(Packet* a_packet)
        : m_packet(a_packet)
    {
    }
    ~CDataCoder() override { ++g_codersDestroyed; }

    // The value is fetched before the device is touched, so a packet without Data throws with
    // nothing written.
    qint64 write(QIODevice* a_device) override { return a_device->write(m_packet->value<QByteArray>(Data)); }

private:
    Packet* m_packet;
};

TEST(PacketTest, ValueIsReadOnlyAsTheTypeItWasStoredWith)
{
    Packet packet;
    packet.appendValue(0x12345678u, Status);

    // A request with the wrong type must not disturb the value, which the next two checks still
    // find.
    EXPECT_THROW(packet.value<unsigned short>(Status), CInvalidValueTypeException);
    EXPECT_TRUE(packet.contains(Status));
    EXPECT_EQ(0x12345678u, packet.value<unsigned int>(Status));
}

TEST(PacketTest, MissingValueIsReported)
{
    Packet packet;
    EXPECT_FALSE(packet.contains(NValues::Uin));
    EXPECT_THROW(packet.value<QString>(NValues::Uin), CInvalidValueException);
}

TEST(PacketTest, AppendingUnderATakenNameReplacesTheValueAndFreesTheOldOne)
{
    auto const tracked = std::make_shared<int>(0);
    Packet packet;
    packet.appendValue(tracked, Cookie);
    // One count is the local pointer, the other the copy in the packet.
    ASSERT_EQ(2, tracked.use_count());

    packet.appendValue(QByteArray("cookie"), Cookie);

    // The packet is still alive here, so the old value went at the replacement and not with the
    // packet.
    EXPECT_EQ(1, tracked.use_count());
    EXPECT_EQ(QByteArray("cookie"), packet.value<QByteArray>(Cookie));
    EXPECT_THROW(packet.value<std::shared_ptr<int>>(Cookie), CInvalidValueTypeException);
}

TEST(PacketTest, DestroyingFreesTheValuesAndTheReader)
{
    auto const tracked = std::make_shared<int>(0);
    int readersDestroyed = 0;
    {
        Packet withoutReader;
        withoutReader.appendValue(tracked, Data);
        Packet withReader;
        withReader.appendValue(tracked, Data);
        withReader.setParser(std::make_unique<CCountedReader>(&readersDestroyed));
        // The local pointer and one copy in each packet make three.
        ASSERT_EQ(3, tracked.use_count());
    }
    EXPECT_EQ(1, tracked.use_count());
    EXPECT_EQ(1, readersDestroyed);
}

TEST(PacketTest, CloneCarriesNameAndValue)
{
    XValue<QByteArray> const original(Data, QByteArray("\x01\x02", 2));
    std::unique_ptr<XNamedObject> const copy = original.clone();

    // clone() returns the base type, so the cast shows that the copy kept its concrete type.
    auto const* typed = dynamic_cast<XValue<QByteArray> const*>(copy.get());
    ASSERT_NE(nullptr, typed);
    EXPECT_EQ(Data, typed->name());
    EXPECT_EQ(original.value(), typed->value());
}

TEST(PacketTest, WriteRunsAWriterMadeForThePacketAndFreesIt)
{
    Packet packet;
    packet.appendValue(QByteArray("abc"), Data);
    QByteArray bytes;
    QBuffer device(&bytes);
    device.open(QIODevice::WriteOnly);
    g_codersDestroyed = 0;

    EXPECT_EQ(3, packet.write<CDataCoder>(&device));
    EXPECT_EQ(QByteArray("abc"), bytes);
    EXPECT_EQ(1, g_codersDestroyed);

    Packet empty;
    EXPECT_THROW(empty.write<CDataCoder>(&device), CInvalidValueException);
    // The writer is freed on the exception path too, which takes the count from 1 to 2.
    EXPECT_EQ(2, g_codersDestroyed);
}

} // namespace
