/*
 * Reads a picture reply front to back, each field's length preceding it, and stores the person
 * only once the picture has been read.
 */
#include "parsers/buddyiconparser.h"

namespace NZylNetwork::NOscar {

namespace {

constexpr unsigned short kIconUploadReply = 0x0003;

// The icon id, the flags and the hash of one icon description.
void skipIconDescription(QIODevice* a_body)
{
    // With a 16-byte hash this takes 20 bytes: two of id, one of flags, one of length and the
    // hash.
    CParser::read<unsigned short>(a_body, true);
    CParser::read<unsigned char>(a_body, true);
    CParser::readRawData(a_body, CParser::read<unsigned char>(a_body, true));
}

} // namespace

qint64 CBuddyIconParser::parse(QIODevice* a_body)
{
    _SNAC_HEADER const header = snacHeader();
    QString const uin = readString(a_body, read<unsigned char>(a_body, true));
    skipIconDescription(a_body);
    if (header.subtype == kIconUploadReply)
        return 0;
    unsigned char const status = read<unsigned char>(a_body, true);
    if (status != 0) {
        packet()->appendValue(status, NValues::ErrorCode);
        return 0;
    }
    // A second description stands between the status and the picture; it must be consumed, or its
    // first bytes would be taken for the picture's length.
    skipIconDescription(a_body);
    packet()->appendValue(readRawData(a_body, read<unsigned short>(a_body, true)), NValues::Data);
    packet()->appendValue(uin, NValues::Uin);
    return 0;
}

} // namespace NZylNetwork::NOscar
