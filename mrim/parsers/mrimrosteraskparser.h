#pragma once

#include "parsers/mrimpacketparser.h"

namespace NZylNetwork::NMailRu {

// The reader of an edit's acknowledgement (0x101A, 0x101C): the status and,
// when the body goes on, the number the server gave the entry.
class CMrimRosterAskParser : public CMrimPacketParser
{
public:
    using CMrimPacketParser::CMrimPacketParser;

    // CInsufficientDataException without a status or with 1 to 3 bytes
    // after it.
    qint64 parse(QIODevice* a_body) override;
};

} // namespace NZylNetwork::NMailRu
