#pragma once

#include "parsers/readerfactory.h"
#include "parsers/snacparser.h"

namespace NZylNetwork::NOscar {

// The body reader of one SNAC family: runs the reader that its table gives
// for the SNAC's subtype; a subtype without one leaves the two headers.
class CFamilyParser : public CSnacParser
{
public:
    CFamilyParser(XPacket<CFlapParser>* a_packet, ReaderTable const& a_subtypes);

    // What the subtype's reader returns.
    qint64 parse(QIODevice* a_body) override;

private:
    ReaderTable const& m_subtypes;
};

} // namespace NZylNetwork::NOscar
