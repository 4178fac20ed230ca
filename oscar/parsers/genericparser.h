#pragma once

#include "parsers/familyparser.h"

namespace NZylNetwork::NOscar {

// Family 0x0001, the generic service: the service redirect and the own user
// information are read; every other SNAC of the family is known by its
// subtype alone.
class CGenericParser : public CFamilyParser
{
public:
    explicit CGenericParser(XPacket<CFlapParser>* a_packet);
};

} // namespace NZylNetwork::NOscar
