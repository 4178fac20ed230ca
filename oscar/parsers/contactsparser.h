#pragma once

#include "parsers/snacparser.h"

namespace NZylNetwork::NOscar {

// The list reply 13/06, one part of the list: its items. The version byte
// and the time of the last change are not kept.
class CContactsParser : public CSnacParser
{
public:
    using CSnacParser::CSnacParser;

    qint64 parse(QIODevice* a_body) override;
};

} // namespace NZylNetwork::NOscar
