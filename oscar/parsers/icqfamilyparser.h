#pragma once

#include "parsers/snacparser.h"

namespace NZylNetwork::NOscar {

// Family 0x0015: the little-endian meta envelope of a reply. Stores the
// reply type (Type), its sequence (RequestCode) and subtype (Params), then,
// but for an e-mail lookup reply, the directory reply's number (Count); the
// rest of the body is Data.
class CIcqFamilyParser : public CSnacParser
{
public:
    using CSnacParser::CSnacParser;

    qint64 parse(QIODevice* a_body) override;
};

} // namespace NZylNetwork::NOscar
