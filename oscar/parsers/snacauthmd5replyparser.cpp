/*
 * Reads a key that follows its big-endian u16 length; a 10-byte key returns 12.
 */
#include "parsers/snacauthmd5replyparser.h"

namespace NZylNetwork::NOscar {

qint64 CSnacAuthMd5replyParser::parse(QIODevice* a_body)
{
    unsigned short const length = read<unsigned short>(a_body, true);
    packet()->appendValue(readRawData(a_body, length), NValues::AuthKey);
    return qint64(length) + 2;
}

} // namespace NZylNetwork::NOscar
