#include "coders/snacauthlogoncoder.h"

#include "coders/clientidentification.h"

namespace NZylNetwork::NOscar {

namespace {

constexpr unsigned short kUinTlv = 0x0001;
constexpr unsigned short kPasswordHashTlv = 0x0025;
// Asks the server to take the hash as made over the password's MD5.
constexpr unsigned short kHashedPasswordTlv = 0x004C;

} // namespace

qint64 CSnacAuthLogonCoder::write(QIODevice* a_device)
{
    QString const uin = packet()->value<QString>(NValues::Uin);
    QByteArray const hash = packet()->value<QByteArray>(NValues::AuthKey);
    return writeSnacData(a_device, gather([&](QIODevice* a_body) {
        writeTlvString(a_body, kUinTlv, uin, QByteArrayLiteral("UTF-8"));
        writeTlvRawData(a_body, kPasswordHashTlv, hash, true);
        writeTlvEmpty(a_body, kHashedPasswordTlv);
        writeClientIdentification(*this, a_body);
    }));
}

} // namespace NZylNetwork::NOscar
