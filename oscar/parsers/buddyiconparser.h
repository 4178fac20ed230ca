#pragma once

#include "parsers/snacparser.h"

namespace NZylNetwork::NOscar {

// Family 0x0010: a picture reply stores the picture (Data) and the person
// it belongs to (Uin), a reply without picture its status (ErrorCode); the
// answer to an upload (10/03) stores nothing.
class CBuddyIconParser : public CSnacParser
{
public:
    using CSnacParser::CSnacParser;

    qint64 parse(QIODevice* a_body) override;
};

} // namespace NZylNetwork::NOscar
