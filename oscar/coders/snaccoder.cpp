/*
 * Puts the packet's SNAC header in front of a finished body and passes both to writeFlapData() as
 * one block.
 */
#include "coders/snaccoder.h"

namespace NZylNetwork::NOscar {

qint64 CSnacCoder::writeSnacData(QIODevice* a_device, QByteArray const& a_body)
{
    _SNAC_HEADER const header = packet()->value<_SNAC_HEADER>(NValues::SnacHeader);
    return writeFlapData(a_device, gather([&](QIODevice* a_snac) {
        // The order of these calls is the order on the wire.
        writeInteger(a_snac, header.family, true);
        writeInteger(a_snac, header.subtype, true);
        writeInteger(a_snac, header.flags, true);
        writeInteger(a_snac, header.requestId, true);
        a_snac->write(a_body);
    }));
}

} // namespace NZylNetwork::NOscar
