#include "parsers/snacauthloginparser.h"

#include "tlvtypes.h"

#include "parsers/zeroterminated.h"

#include <QtEndian>

namespace NZylNetwork::NOscar {

namespace {

constexpr unsigned short kLoginErrorTlv = 0x0008;
// The code that stands for "no error": FF FF, or a TLV too short to hold a code.
constexpr long long kNoErrorCode = -1;

long long errorCodeOf(TlvList const& a_tlvs)
{
    QByteArray const code = a_tlvs.value(kLoginErrorTlv);
    return code.size() < 2 ? kNoErrorCode : qFromBigEndian<qint16>(code.constData());
}

} // namespace

qint64 CSnacAuthLoginParser::parse(QIODevice* a_body)
{
    qint64 const available = a_body->bytesAvailable();
    TlvList const tlvs = readTlvList(a_body, -1, true);
    packet()->appendValue(QString::fromLatin1(upToFirstZero(tlvs.value(kServerAddressTlv))), NValues::ServerAddress);
    packet()->appendValue(tlvs.value(kCookieTlv), NValues::Cookie);
    long long const errorCode = errorCodeOf(tlvs);
    if (errorCode != kNoErrorCode)
        packet()->appendValue(errorCode, NValues::ErrorCode);
    return available;
}

} // namespace NZylNetwork::NOscar
