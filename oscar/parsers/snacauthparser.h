#pragma once

#include "parsers/familyparser.h"

namespace NZylNetwork::NOscar {

// Family 0x0017, the login exchange: the key reply and the login reply are
// read; its error, new-uin, secure-id and logon SNACs carry only their headers.
class CSnacAuthParser : public CFamilyParser
{
public:
    explicit CSnacAuthParser(XPacket<CFlapParser>* a_packet);
};

} // namespace NZylNetwork::NOscar
