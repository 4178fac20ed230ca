#pragma once

#include "parsers/snacparser.h"

namespace NZylNetwork::NOscar {

// The login reply 17/03: always ServerAddress and Cookie, possibly empty,
// and the server's ErrorCode when it sends one.
class CSnacAuthLoginParser : public CSnacParser
{
public:
    using CSnacParser::CSnacParser;

    // The body bytes there were to read.
    qint64 parse(QIODevice* a_body) override;
};

} // namespace NZylNetwork::NOscar
