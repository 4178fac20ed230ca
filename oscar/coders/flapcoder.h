#pragma once

#include "parsers/flapparser.h"

#include <zyl/network/coder.h>

#include <QBuffer>
#include <QByteArray>
#include <QString>

#include <utility>

namespace NZylNetwork::NOscar {

// Base of every OSCAR writer: frames a body with the packet's FLAP header
// and writes TLVs. Each returns the byte count the device accepted.
class CFlapCoder : public CCoder
{
public:
    explicit CFlapCoder(XPacket<CFlapParser>* a_packet);

    XPacket<CFlapParser>* packet() const { return m_packet; }

    // One frame; a body longer than a frame can carry is refused with
    // CInvalidPacketException before anything is written.
    qint64 writeFlapData(QIODevice* a_device, QByteArray const& a_body);
    // A TLV of a_value in the named character set, without byte-order mark.
    qint64 writeTlvString(
        QIODevice* a_device, unsigned short a_type, QString const& a_value, QByteArray const& a_codecName);
    qint64 writeTlvEmpty(QIODevice* a_device, unsigned short a_type);
    // A value longer than a TLV can carry is refused before anything is written.
    qint64 writeTlvRawData(
        QIODevice* a_device, unsigned short a_type, QByteArray const& a_value, bool a_bigEndian = true);

    // The bytes that a_write(QIODevice*) writes, gathered in memory so that
    // a body is whole before anything reaches the device.
    template <class Write> static QByteArray gather(Write&& a_write)
    {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        std::forward<Write>(a_write)(&buffer);
        buffer.close();
        return bytes;
    }

private:
    XPacket<CFlapParser>* m_packet;
};

} // namespace NZylNetwork::NOscar
