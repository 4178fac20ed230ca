/*
 * Builds the sign-on body in a fixed order: version, the cookie in its TLV, the client
 * identification and the trailer TLV. It is gathered whole before writeFlapData frames it.
 */
#include "coders/newconnectioncoder.h"

#include "tlvtypes.h"

#include "coders/clientidentification.h"
#include "coders/signonbody.h"

namespace NZylNetwork::NOscar {

qint64 CNewConnectionCoder::write(QIODevice* a_device)
{
    QByteArray const cookie = packet()->value<QByteArray>(NValues::Cookie);
    return writeFlapData(a_device, gather([&](QIODevice* a_body) {
        a_body->write(kSignonVersion);
        writeTlvRawData(a_body, kCookieTlv, cookie, true);
        writeClientIdentification(*this, a_body);
        writeTlvRawData(a_body, kSignonTrailerTlv, kSignonTrailerValue, true);
    }));
}

} // namespace NZylNetwork::NOscar
