#pragma once

#include "parsers/snacparser.h"

namespace NZylNetwork::NOscar {

// Items the server adds (13/08), changes (13/09) or deletes (13/0A) on its
// own: every item of the body, in order, so that none of a push is lost.
class CContactsCommandParser : public CSnacParser
{
public:
    using CSnacParser::CSnacParser;

    qint64 parse(QIODevice* a_body) override;
};

} // namespace NZylNetwork::NOscar
