#pragma once

#include "parsers/snacparser.h"

namespace NZylNetwork::NOscar {

// The edit acknowledgement 13/0E: the result of the one item an edit sends,
// as ResultCode (0 success, anything else a refusal). Further codes are not read.
class CEditAckParser : public CSnacParser
{
public:
    using CSnacParser::CSnacParser;

    qint64 parse(QIODevice* a_body) override;
};

} // namespace NZylNetwork::NOscar
