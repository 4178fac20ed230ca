/*
 * Reads the whole body as TLVs and picks out two of them.
 */
#include "parsers/genericservicereplyparser.h"

#include "tlvtypes.h"

#include "parsers/zeroterminated.h"

namespace NZylNetwork::NOscar {

qint64 CGenericServiceReplyParser::parse(QIODevice* a_body)
{
    TlvList const tlvs = readTlvList(a_body, -1, true);
    if (tlvs.contains(kServerAddressTlv))
        packet()->appendValue(QString::fromUtf8(upToFirstZero(tlvs.value(kServerAddressTlv))), NValues::ServerAddress);
    // Stored in any case: without the TLV the cookie is an empty array.
    packet()->appendValue(tlvs.value(kCookieTlv), NValues::Cookie);
    return 0;
}

} // namespace NZylNetwork::NOscar
