/*
 * Writes the bodies of three authorisation SNACs, each starting with the contact's name behind its
 * length. Name and text are prepared before the body is gathered, so a name that is too long
 * throws before anything reaches the device.
 */
#include "coders/authorisationcoders.h"

namespace NZylNetwork::NOscar {

namespace {

// The UTF-8 name of the packet's Uin behind its length byte.
QByteArray authorisationName(XPacket<CFlapParser> const& a_packet)
{
    QByteArray const name = a_packet.value<QString>(NValues::Uin).toUtf8();
    // The limit counts UTF-8 bytes: 128 Cyrillic letters make 256 bytes and are refused.
    if (name.size() > 0xFF)
        throw CInvalidValueTypeException();
    return QByteArray(1, char(name.size())) + name;
}

QByteArray authorisationText(XPacket<CFlapParser> const& a_packet)
{
    // A packet without the text counts as one with an empty text.
    return a_packet.contains(NValues::MessageText) ? a_packet.value<QString>(NValues::MessageText).toUtf8()
                                                   : QByteArray();
}

} // namespace

qint64 CAuthRequestCoder::write(QIODevice* a_device)
{
    QByteArray const name = authorisationName(*packet());
    // Two bytes are kept back so that the length with the closing zeros still fits 16 bits.
    QByteArray const text = authorisationText(*packet()).left(0xFFFF - 2);
    return writeSnacData(a_device, gather([&](QIODevice* a_body) {
        a_body->write(name);
        // Without a text the body ends after the name. With "Hi" there follow length 4, the two
        // letters and two zero bytes.
        if (text.isEmpty())
            return;
        // The length counts the two closing zero bytes.
        writeInteger(a_body, quint16(text.size() + 2), true);
        a_body->write(text);
        writeInteger(a_body, quint16(0), true);
    }));
}

qint64 CPleaseAutorizeCoder::write(QIODevice* a_device)
{
    QByteArray const name = authorisationName(*packet());
    unsigned char const grant = packet()->value<unsigned char>(NValues::Params);
    QByteArray const reason = authorisationText(*packet()).left(0xFFFF);
    return writeSnacData(a_device, gather([&](QIODevice* a_body) {
        a_body->write(name);
        writeInteger(a_body, grant, true);
        // Unlike in the request, the length is written even for an empty reason, as 0, and no
        // closing zeros follow.
        writeInteger(a_body, quint16(reason.size()), true);
        a_body->write(reason);
    }));
}

qint64 CGrantAutorizationCoder::write(QIODevice* a_device)
{
    QByteArray const name = authorisationName(*packet());
    return writeSnacData(a_device, gather([&](QIODevice* a_body) {
        a_body->write(name);
        // Four zero bytes follow the name; MessageText is not read here.
        writeInteger(a_body, quint32(0), true);
    }));
}

} // namespace NZylNetwork::NOscar
