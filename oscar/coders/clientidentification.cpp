#include "coders/clientidentification.h"

namespace NZylNetwork::NOscar {

namespace {

struct IdentificationTlv
{
    unsigned short type;
    char const* value;
    int size;
};

// Client name, major, minor and lesser version, build, client id,
// distribution number, language and country.
IdentificationTlv const kIdentification[] = {
    { 0x0003, "ICQ Client", 10 },
    { 0x0017, "\x00\x06", 2 },
    { 0x0018, "\x00\x00", 2 },
    { 0x0019, "\x00\x19", 2 },
    { 0x001A, "\x1B\x67", 2 },
    { 0x0016, "\x01\x0A", 2 },
    { 0x0014, "\x00\x35\x75\x00", 4 },
    { 0x000F, "ru", 2 },
    { 0x000E, "ru", 2 },
};

} // namespace

qint64 writeClientIdentification(CFlapCoder& a_coder, QIODevice* a_body)
{
    qint64 written = 0;
    for (IdentificationTlv const& tlv : kIdentification)
        written += a_coder.writeTlvRawData(a_body, tlv.type, QByteArray::fromRawData(tlv.value, tlv.size), true);
    return written;
}

} // namespace NZylNetwork::NOscar
