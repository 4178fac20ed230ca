/*
 * Sends the packet's SNAC header alone, by handing writeSnacData() an empty body.
 */
#include "coders/simplesnaccoder.h"

namespace NZylNetwork::NOscar {

qint64 CSimpleSnacCoder::write(QIODevice* a_device)
{
    return writeSnacData(a_device, QByteArray());
}

} // namespace NZylNetwork::NOscar
