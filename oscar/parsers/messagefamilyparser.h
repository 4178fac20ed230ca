#pragma once

#include "parsers/familyparser.h"

namespace NZylNetwork::NOscar {

// Family 0x0004, messaging: the incoming message 04/07 and the typing
// notification 04/14 are read; every other SNAC of the family (the server's
// acknowledgement 04/0C, an error 04/01, the end of offline messages 04/17)
// carries only its headers.
class CMessageFamilyParser : public CFamilyParser
{
public:
    explicit CMessageFamilyParser(XPacket<CFlapParser>* a_packet);
};

} // namespace NZylNetwork::NOscar
