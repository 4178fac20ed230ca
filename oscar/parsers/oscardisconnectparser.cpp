/*
 * Reads the body as one TLV list and keeps a single value of it.
 */
#include "parsers/oscardisconnectparser.h"

#include <QtEndian>

namespace NZylNetwork::NOscar {

namespace {

constexpr unsigned short kDisconnectErrorTlv = 0x0009;

} // namespace

void COscarDisconnectParser::parseBody(QIODevice* a_body)
{
    TlvList const tlvs = readTlvList(a_body, -1, true);
    if (!tlvs.contains(kDisconnectErrorTlv))
        return;
    QByteArray const code = tlvs.value(kDisconnectErrorTlv);
    // A code under two bytes is stored as 0; without the TLV, ErrorCode stays unset.
    unsigned short const errorCode = code.size() < 2 ? 0 : qFromBigEndian<quint16>(code.constData());
    packet()->appendValue(errorCode, NValues::ErrorCode);
}

} // namespace NZylNetwork::NOscar
