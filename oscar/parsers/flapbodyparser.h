#pragma once

#include "parsers/flapparser.h"

namespace NZylNetwork::NOscar {

// Collects the body of one frame across reads. Once its last byte is in, the
// packet is complete and the body is read from memory, so no reader ever
// takes bytes of the next frame. A body that no reader takes is skipped.
class CFlapBodyParser : public CFlapParser
{
public:
    using CFlapParser::CFlapParser;

    // The bytes taken from a_device by this call.
    qint64 parse(QIODevice* a_device) override;

protected:
    virtual void parseBody(QIODevice* a_body);
};

} // namespace NZylNetwork::NOscar
