/*
 * Reads the counted name, then a counted TLV list, storing the name before the list is touched.
 */
#include "parsers/genericselfinfoparser.h"

#include <QtEndian>

namespace NZylNetwork::NOscar {

namespace {

constexpr unsigned short kStatusTlv = 0x0006;
constexpr unsigned short kIpAddressTlv = 0x000A;

} // namespace

qint64 CGenericSelfInfoParser::parse(QIODevice* a_body)
{
    unsigned char const nameLength = read<unsigned char>(a_body, true);
    packet()->appendValue(readString(a_body, nameLength), NValues::Uin);
    read<unsigned short>(a_body, true); // the warning level
    unsigned short const tlvCount = read<unsigned short>(a_body, true);
    TlvList const tlvs = readTlvNList(a_body, tlvCount, true);
    if (tlvs.contains(kIpAddressTlv)) {
        QByteArray const address = tlvs.value(kIpAddressTlv);
        // An address shorter than 4 bytes is stored as 0, which keeps the conversion from reading
        // past its end.
        unsigned int const ipAddress = address.size() < 4 ? 0 : qFromBigEndian<quint32>(address.constData());
        packet()->appendValue(ipAddress, NValues::IpAddress);
    }
    // A missing TLV yields an empty array, so the size test covers absence as well.
    if (tlvs.value(kStatusTlv).size() == 4)
        packet()->appendValue(qFromBigEndian<quint32>(tlvs.value(kStatusTlv).constData()), NValues::Status);
    return 0;
}

} // namespace NZylNetwork::NOscar
