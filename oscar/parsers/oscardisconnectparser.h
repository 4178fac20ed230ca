#pragma once

#include "parsers/flapbodyparser.h"

namespace NZylNetwork::NOscar {

// The body of a channel-4 frame, the server's close notice: only its error
// code (TLV 0x0009) is read.
class COscarDisconnectParser : public CFlapBodyParser
{
public:
    using CFlapBodyParser::CFlapBodyParser;

protected:
    void parseBody(QIODevice* a_body) override;
};

} // namespace NZylNetwork::NOscar
