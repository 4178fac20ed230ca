#pragma once

#include <QBuffer>
#include <QByteArray>

namespace fuzz {

// The input after its first byte, delivered as a socket delivers a stream:
// in pieces of 1 to 64 bytes whose sizes the first byte seeds. After each
// piece a_read gets the device that holds what arrived and was not read.
template <class Read> void deliverInPieces(QByteArray const& a_input, Read&& a_read)
{
    if (a_input.isEmpty())
        return;
    quint32 state = uchar(a_input.at(0)) + 1u;
    QByteArray arrived;
    QBuffer device(&arrived);
    device.open(QIODevice::ReadOnly);
    for (int offset = 1; offset < a_input.size();) {
        state = state * 1103515245u + 12345u;
        int const size = 1 + int((state >> 16) % 64);
        arrived.append(a_input.mid(offset, size));
        offset += size;
        if (!a_read(&device))
            return;
    }
}

} // namespace fuzz
