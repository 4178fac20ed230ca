/*
 * Frames bodies with a FLAP header and writes TLVs, the type-length-value fields the bodies are
 * made of. The string and empty variants both end in writeTlvRawData(), so its size check covers
 * them too.
 */
#include "coders/flapcoder.h"

#include <zyl/network/check.h>

#include <QTextCodec>

#include <memory>

namespace NZylNetwork::NOscar {

CFlapCoder::CFlapCoder(XPacket<CFlapParser>* a_packet)
    : m_packet(a_packet)
{
}

qint64 CFlapCoder::writeFlapData(QIODevice* a_device, QByteArray const& a_body)
{
    _FLAP_HEADER const header = m_packet->value<_FLAP_HEADER>(NValues::FlapHeader);
    // A wrapped length would make the peer read the rest of the stream wrongly.
    if (a_body.size() > kMaxFlapBody)
        throw CInvalidPacketException(QStringLiteral("Frame body too long. ") + ZYL_NETWORK_HERE);
    qint64 written = writeInteger(a_device, header.marker, true);
    written += writeInteger(a_device, header.channel, true);
    written += writeInteger(a_device, header.sequence, true);
    // The length is taken from the body and not from the packet's header, which supplies only the
    // first three fields.
    written += writeInteger(a_device, quint16(a_body.size()), true);
    return written + a_device->write(a_body);
}

qint64 CFlapCoder::writeTlvString(
    QIODevice* a_device, unsigned short a_type, QString const& a_value, QByteArray const& a_codecName)
{
    QTextCodec const* codec = QTextCodec::codecForName(a_codecName);
    // An unknown character set name throws before anything is written.
    if (!codec)
        throw CInvalidValueTypeException();
    // The caller owns the encoder. As UTF-16BE, "A" becomes 00 41, so type 1 gives 00 01 00 02 00
    // 41.
    std::unique_ptr<QTextEncoder> const encoder(codec->makeEncoder(QTextCodec::IgnoreHeader));
    return writeTlvRawData(a_device, a_type, encoder->fromUnicode(a_value), true);
}

qint64 CFlapCoder::writeTlvEmpty(QIODevice* a_device, unsigned short a_type)
{
    return writeTlvRawData(a_device, a_type, QByteArray(), true);
}

qint64 CFlapCoder::writeTlvRawData(
    QIODevice* a_device, unsigned short a_type, QByteArray const& a_value, bool a_bigEndian)
{
    if (a_value.size() > kMaxTlvValue)
        throw CInvalidPacketException(QStringLiteral("TLV value too long. ") + ZYL_NETWORK_HERE);
    // a_bigEndian orders only the type and the length; the value bytes go out as given.
    qint64 written = writeInteger(a_device, a_type, a_bigEndian);
    written += writeInteger(a_device, quint16(a_value.size()), a_bigEndian);
    return written + a_device->write(a_value);
}

} // namespace NZylNetwork::NOscar
