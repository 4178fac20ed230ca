#pragma once

#include <zyl/network/parser.h>

#include <QIODevice>
#include <QtEndian>

#include <type_traits>

namespace NZylNetwork {

// Base of every writer: a writer is made on the packet it writes and writes
// the whole packet kind at once.
class CCoder : public CParser
{
public:
    // The byte count the device accepted.
    virtual qint64 write(QIODevice* a_device) = 0;

    // One unsigned integer in one device write; returns the device's count.
    template <class T> static qint64 writeInteger(QIODevice* a_device, T a_value, bool a_bigEndian)
    {
        static_assert(std::is_integral_v<T> && std::is_unsigned_v<T>, "writes unsigned integers");
        uchar bytes[sizeof(T)];
        if (a_bigEndian)
            qToBigEndian(a_value, bytes);
        else
            qToLittleEndian(a_value, bytes);
        return a_device->write(reinterpret_cast<char const*>(bytes), sizeof(T));
    }
};

} // namespace NZylNetwork
