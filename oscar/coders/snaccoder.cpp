#include "coders/snaccoder.h"

#include <QBuffer>

namespace NZylNetwork::NOscar {

qint64 CSnacCoder::writeSnacData(QIODevice* a_device, QByteArray const& a_body)
{
    _SNAC_HEADER const header = packet()->value<_SNAC_HEADER>(NValues::SnacHeader);
    QByteArray snac;
    QBuffer buffer(&snac);
    buffer.open(QIODevice::WriteOnly);
    writeInteger(&buffer, header.family, true);
    writeInteger(&buffer, header.subtype, true);
    writeInteger(&buffer, header.flags, true);
    writeInteger(&buffer, header.requestId, true);
    buffer.write(a_body);
    buffer.close();
    return writeFlapData(a_device, snac);
}

} // namespace NZylNetwork::NOscar
