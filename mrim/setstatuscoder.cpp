/*
 * Writes the account's own status and its extended status as one body, first collected in a buffer
 * and then passed to writeMrimData(). All three strings are written even when empty, so the fields
 * keep their places. The id is written with the last argument false, title and description with
 * true, and the fixed trailer closes the body.
 */
#include "setstatuscoder.h"

#include "mrimconstants.h"

#include <QBuffer>

namespace NZylNetwork::NMailRu {

namespace {

constexpr quint32 kStatusTrailer = 0xFFFFFFFF;

} // namespace

qint64 CSetStatusCoder::write(QIODevice* a_device)
{
    XPacket<CMailRuParser> const* const source = packet();
    quint32 const status = source->value<quint32>(kMrimStatusValue);
    QString const id = source->value<QString>(kMrimXStatusIdValue);
    QString const title = source->value<QString>(kMrimXStatusTitleValue);
    QString const description = source->value<QString>(kMrimXStatusDescriptionValue);

    QByteArray body;
    QBuffer buffer(&body);
    buffer.open(QIODevice::WriteOnly);
    writeInteger(&buffer, status, false);
    writeMrimString(&buffer, id, false);
    writeMrimString(&buffer, title, true);
    writeMrimString(&buffer, description, true);
    writeInteger(&buffer, kStatusTrailer, false);
    buffer.close();
    return writeMrimData(a_device, body);
}

} // namespace NZylNetwork::NMailRu
