/*
 * Checks the bytes and the returned count of CCoder::writeInteger for integers of one, two and
 * four bytes, the wider ones in both byte orders, by running each table entry against an in-memory
 * buffer.
 */
#include <zyl/network/coder.h>

#include <QBuffer>

#include <gtest/gtest.h>

#include <functional>

namespace {

using NZylNetwork::CCoder;

QByteArray written(std::function<qint64(QIODevice*)> const& a_write, qint64* a_count)
{
    QByteArray bytes;
    QBuffer device(&bytes);
    device.open(QIODevice::WriteOnly);
    *a_count = a_write(&device);
    return bytes;
}

TEST(CoderTest, IntegersAreWrittenInTheByteOrderAsked)
{
    struct Case
    {
        char const* name;
        std::function<qint64(QIODevice*)> write;
        QByteArray expected;
    };
    // The bytes within each wider value differ, so a swapped order shows: 0x0102 gives 0102 with
    // true and 0201 with false.
    Case const cases[] = {
        { "u8", [](QIODevice* a_device) { return CCoder::writeInteger<quint8>(a_device, 0x7F, true); }, "7f" },
        { "u16 big", [](QIODevice* a_device) { return CCoder::writeInteger<quint16>(a_device, 0x0102, true); },
            "0102" },
        { "u16 little", [](QIODevice* a_device) { return CCoder::writeInteger<quint16>(a_device, 0x0102, false); },
            "0201" },
        { "u32 big", [](QIODevice* a_device) { return CCoder::writeInteger<quint32>(a_device, 0x01020304, true); },
            "01020304" },
        { "u32 little", [](QIODevice* a_device) { return CCoder::writeInteger<quint32>(a_device, 0x01020304, false); },
            "04030201" },
    };
    for (Case const& item : cases) {
        SCOPED_TRACE(item.name);
        qint64 count = 0;
        QByteArray const bytes = written(item.write, &count);
        // toHex writes lower-case digits, so expected values in the table must be lower case too.
        EXPECT_EQ(item.expected, bytes.toHex());
        EXPECT_EQ(bytes.size(), count);
    }
}

} // namespace
