// The readers of what an ICQ directory answers: the result records of a
// search, read one after another as the query reads them, and the e-mail
// lookup's answer.
#include "support/input.h"

#include "parsers/contactinfoparser.h"

#include <QBuffer>

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* a_data, std::size_t a_size)
{
    using Packet = NZylNetwork::XPacket<NZylNetwork::NOscar::CFlapParser>;
    QByteArray bytes = fuzz::bytes(a_data, a_size);
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);
    try {
        while (device.bytesAvailable() > 0) {
            Packet record;
            NZylNetwork::NOscar::CContactInfoParser reader(&record);
            reader.parseContactInfo(&device);
        }
    } catch (NZylNetwork::CInsufficientDataException const&) {
    }
    device.seek(0);
    Packet lookUp;
    NZylNetwork::NOscar::CContactInfoParser reader(&lookUp);
    try {
        reader.parseEmailSearch(&device);
    } catch (NZylNetwork::CInsufficientDataException const&) {
    }
    return 0;
}
