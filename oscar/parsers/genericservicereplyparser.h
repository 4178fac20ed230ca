#pragma once

#include "parsers/snacparser.h"

namespace NZylNetwork::NOscar {

// The service redirect 01/05: where the requested service runs
// (ServerAddress, when the server names it) and the Cookie to present there.
class CGenericServiceReplyParser : public CSnacParser
{
public:
    using CSnacParser::CSnacParser;

    qint64 parse(QIODevice* a_body) override;
};

} // namespace NZylNetwork::NOscar
