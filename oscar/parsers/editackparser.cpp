/*
 * Stores the body's first two bytes, big-endian, and reports them as taken.
 */
#include "parsers/editackparser.h"

namespace NZylNetwork::NOscar {

qint64 CEditAckParser::parse(QIODevice* a_body)
{
    packet()->appendValue(read<unsigned short>(a_body, true), NValues::ResultCode);
    return 2;
}

} // namespace NZylNetwork::NOscar
