/*
 * Writes a FLAP frame with a zero-length body.
 */
#include "coders/closecoder.h"

namespace NZylNetwork::NOscar {

qint64 CCloseCoder::write(QIODevice* a_device)
{
    return writeFlapData(a_device, QByteArray());
}

} // namespace NZylNetwork::NOscar
