#pragma once

#include "parsers/familyparser.h"

namespace NZylNetwork::NOscar {

// Family 0x0013, the server-side list: the list reply, the item changes the
// server pushes and the edit acknowledgement are read; every other SNAC of
// the family carries only its headers.
class CSnacSSIParser : public CFamilyParser
{
public:
    explicit CSnacSSIParser(XPacket<CFlapParser>* a_packet);
};

} // namespace NZylNetwork::NOscar
