/*
 * Stores the big-endian u32 that opens the body, through parseData, which can also be called
 * directly.
 */
#include "parsers/oscarauthparser.h"

namespace NZylNetwork::NOscar {

void COscarAuthParser::parseBody(QIODevice* a_body)
{
    parseData(a_body);
}

void COscarAuthParser::parseData(QIODevice* a_body)
{
    packet()->appendValue(read<unsigned int>(a_body, true), NValues::ProtocolVersion);
}

} // namespace NZylNetwork::NOscar
