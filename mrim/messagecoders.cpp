/*
 * Builds the bodies of three outgoing packets: the acknowledgement of a message, a message itself
 * and the deletion of an offline one. Each write reads its fields from the packet's values, puts
 * them in wire order into a memory buffer and passes the result to writeMrimData. The body must be
 * finished by then, because the header written before it carries its size.
 */
#include "messagecoders.h"

#include "mrimconstants.h"

#include <QBuffer>

namespace NZylNetwork::NMailRu {

namespace {

// Must equal the number of length-prefixed fields that rtfBlock writes after it.
constexpr quint32 kRtfPartCount = 2;
// A 32-bit 0, a 16-bit 0xFFFF, then ten zero bytes.
constexpr char kRtfColourRecord[] = "\x00\x00\x00\x00\xFF\xFF\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00";
// Given explicitly because the record begins with a zero byte and the literal has a terminating
// one that must not be sent.
constexpr int kRtfColourRecordSize = 16;

} // namespace

qint64 CMessageAskCoder::write(QIODevice* a_device)
{
    QString const sender = packet()->value<QString>(kMrimUinValue);
    quint32 const id = packet()->value<quint32>(kMrimMessageIdValue);
    QByteArray body;
    QBuffer buffer(&body);
    buffer.open(QIODevice::WriteOnly);
    writeMrimString(&buffer, sender, false);
    writeInteger(&buffer, id, false);
    buffer.close();
    return writeMrimData(a_device, body);
}

// An RTF of 5 bytes gives 4 + (4 + 5) + (4 + 16) = 33 bytes.
QByteArray CSendMessageCoder::rtfBlock(QByteArray const& a_rtf)
{
    QByteArray block;
    QBuffer buffer(&block);
    buffer.open(QIODevice::WriteOnly);
    writeInteger(&buffer, kRtfPartCount, false);
    writeMrimBytes(&buffer, a_rtf);
    writeMrimBytes(&buffer, QByteArray(kRtfColourRecord, kRtfColourRecordSize));
    buffer.close();
    return block;
}

qint64 CSendMessageCoder::write(QIODevice* a_device)
{
    QString const recipient = packet()->value<QString>(kMrimUinValue);
    QByteArray const text = packet()->value<QByteArray>(kMrimMessageTextValue);
    QByteArray const rtf = packet()->value<QByteArray>(kMrimMessageRtfValue);
    QByteArray body;
    QBuffer buffer(&body);
    buffer.open(QIODevice::WriteOnly);
    writeInteger(&buffer, kMrimFlagRtf, false);
    writeMrimString(&buffer, recipient, false);
    writeMrimBytes(&buffer, text);
    // qCompress puts the unpacked size in four bytes before the zlib data; Base64 covers both, and
    // the field's length counts the Base64 text.
    writeMrimBytes(&buffer, qCompress(rtfBlock(rtf)).toBase64());
    buffer.close();
    return writeMrimData(a_device, body);
}

qint64 CDeleteOfflineCoder::write(QIODevice* a_device)
{
    quint64 const id = packet()->value<quint64>(kMrimOfflineIdValue);
    QByteArray body;
    QBuffer buffer(&body);
    buffer.open(QIODevice::WriteOnly);
    writeInteger(&buffer, id, false);
    buffer.close();
    return writeMrimData(a_device, body);
}

} // namespace NZylNetwork::NMailRu
