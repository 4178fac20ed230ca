/*
 * Builds the bodies of an authorisation request and of its acceptance from packet values. Each
 * body is assembled in memory and handed to writeMrimData(), whose result is returned. No field
 * names are written, so the order of the write calls is the format.
 */
#include "authcoders.h"

#include "mrimconstants.h"

#include <QBuffer>

namespace NZylNetwork::NMailRu {

namespace {

constexpr quint32 kAuthRequestFlags = kMrimFlagAuthorize | kMrimFlagNoRecv;
// Has to match the number of strings written into the payload after it.
constexpr quint32 kAuthPayloadStrings = 2;

} // namespace

qint64 CAuthCoder::write(QIODevice* a_device)
{
    QString const ownUin = packet()->value<QString>(kMrimUinValue);
    QString const contact = packet()->value<QString>(kMrimAuthContactValue);
    QString const text = packet()->value<QString>(kMrimMessageTextValue);

    // The payload is finished first because it is embedded in the body as one Base64 byte block.
    QByteArray payload;
    QBuffer payloadBuffer(&payload);
    payloadBuffer.open(QIODevice::WriteOnly);
    writeInteger(&payloadBuffer, kAuthPayloadStrings, false);
    writeMrimString(&payloadBuffer, ownUin, true);
    writeMrimString(&payloadBuffer, text, true);
    payloadBuffer.close();

    QByteArray body;
    QBuffer buffer(&body);
    buffer.open(QIODevice::WriteOnly);
    writeInteger(&buffer, kAuthRequestFlags, false);
    writeMrimString(&buffer, contact, false);
    writeMrimBytes(&buffer, payload.toBase64());
    writeInteger(&buffer, quint32(0), false);
    buffer.close();
    return writeMrimData(a_device, body);
}

qint64 CAuthorizeAcceptCoder::write(QIODevice* a_device)
{
    QString const contact = packet()->value<QString>(kMrimUinValue);
    QByteArray body;
    QBuffer buffer(&body);
    buffer.open(QIODevice::WriteOnly);
    writeMrimString(&buffer, contact, false);
    buffer.close();
    return writeMrimData(a_device, body);
}

} // namespace NZylNetwork::NMailRu
