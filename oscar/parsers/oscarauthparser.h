#pragma once

#include "parsers/flapbodyparser.h"

namespace NZylNetwork::NOscar {

// The body of a channel-1 frame, the server's hello: its protocol version.
class COscarAuthParser : public CFlapBodyParser
{
public:
    using CFlapBodyParser::CFlapBodyParser;

    // Stores ProtocolVersion; bytes after it are ignored.
    void parseData(QIODevice* a_body);

protected:
    void parseBody(QIODevice* a_body) override;
};

} // namespace NZylNetwork::NOscar
