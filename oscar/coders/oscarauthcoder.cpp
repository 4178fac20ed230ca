/*
 * Frames a fixed sign-on body, version then trailer TLV, without reading any value from the
 * packet.
 */
#include "coders/oscarauthcoder.h"

#include "coders/signonbody.h"

namespace NZylNetwork::NOscar {

qint64 COscarAuthCoder::write(QIODevice* a_device)
{
    return writeFlapData(a_device, gather([&](QIODevice* a_body) {
        a_body->write(kSignonVersion);
        writeTlvRawData(a_body, kSignonTrailerTlv, kSignonTrailerValue, true);
    }));
}

} // namespace NZylNetwork::NOscar
