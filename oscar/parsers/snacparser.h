#pragma once

#include "parsers/flapbodyparser.h"

#include <memory>

namespace NZylNetwork::NOscar {

// The body reader of channel 2: reads the SNAC header into the packet and
// hands the rest of the body to the reader of the SNAC's family. Family
// readers derive from it for snacHeader().
class CSnacParser : public CFlapBodyParser
{
public:
    using CFlapBodyParser::CFlapBodyParser;

    // One complete SNAC.
    void parseSnac(QIODevice* a_body);

    _SNAC_HEADER snacHeader() const;

    // A new reader for the family's bodies, or none.
    std::unique_ptr<CFlapParser> parserFor(unsigned short a_family) const;

protected:
    void parseBody(QIODevice* a_body) override;
};

} // namespace NZylNetwork::NOscar
