/*
 * Checks the packet's SNAC header and passes a key request on to CAuthSignonCoder, which writes it
 * from the same packet.
 */
#include "coders/snacauthcoder.h"

#include "coders/authsignoncoder.h"
#include "snacfamilies.h"

namespace NZylNetwork::NOscar {

namespace {

constexpr unsigned short kKeyRequestSubtype = 0x0006;

} // namespace

qint64 CSnacAuthCoder::write(QIODevice* a_device)
{
    _SNAC_HEADER const header = packet()->value<_SNAC_HEADER>(NValues::SnacHeader);
    // Another family is a caller's error and throws instead of returning 0.
    if (header.family != kAuthFamily)
        throw CInvalidValueTypeException();
    if (header.subtype != kKeyRequestSubtype)
        return 0;
    return packet()->write<CAuthSignonCoder>(a_device);
}

} // namespace NZylNetwork::NOscar
