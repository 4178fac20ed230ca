/*
 * Writes a SNAC whose body is a single TLV of type 1 holding the Uin as UTF-8.
 */
#include "coders/authsignoncoder.h"

namespace NZylNetwork::NOscar {

namespace {

constexpr unsigned short kUinTlv = 0x0001;

} // namespace

qint64 CAuthSignonCoder::write(QIODevice* a_device)
{
    QString const uin = packet()->value<QString>(NValues::Uin);
    return writeSnacData(
        a_device, gather([&](QIODevice* a_body) { writeTlvString(a_body, kUinTlv, uin, QByteArrayLiteral("UTF-8")); }));
}

} // namespace NZylNetwork::NOscar
