/*
 * Sends the packet's ready-made Data bytes as a SNAC body.
 */
#include "coders/blobsnaccoder.h"

namespace NZylNetwork::NOscar {

qint64 CBlobSnacCoder::write(QIODevice* a_device)
{
    return writeSnacData(a_device, packet()->value<QByteArray>(NValues::Data));
}

} // namespace NZylNetwork::NOscar
