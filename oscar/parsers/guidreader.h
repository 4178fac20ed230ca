#pragma once

#include <zyl/network/parser.h>

#include <QIODevice>
#include <QString>
#include <QUuid>

namespace NZylNetwork::NOscar {

// A capability GUID as the wire holds it (u32, u16, u16 and eight single
// bytes in the block's byte order), as the text of QUuid::toString().
inline QString readGuid(QIODevice* a_device, bool a_bigEndian)
{
    uint const data1 = CParser::read<unsigned int>(a_device, a_bigEndian);
    ushort const data2 = CParser::read<unsigned short>(a_device, a_bigEndian);
    ushort const data3 = CParser::read<unsigned short>(a_device, a_bigEndian);
    QByteArray const tail = CParser::readRawData(a_device, 8);
    auto const byte = [&](int a_at) { return uchar(tail.at(a_at)); };
    return QUuid(data1, data2, data3, byte(0), byte(1), byte(2), byte(3), byte(4), byte(5), byte(6), byte(7))
        .toString();
}

} // namespace NZylNetwork::NOscar
