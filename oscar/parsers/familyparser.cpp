/*
 * Picks a child reader by subtype and lets the base class run it.
 */
#include "parsers/familyparser.h"

namespace NZylNetwork::NOscar {

// The table is kept by reference and must outlive the parser.
CFamilyParser::CFamilyParser(XPacket<CFlapParser>* a_packet, ReaderTable const& a_subtypes)
    : CSnacParser(a_packet)
    , m_subtypes(a_subtypes)
{
}

qint64 CFamilyParser::parse(QIODevice* a_body)
{
    if (std::unique_ptr<CFlapParser> reader = readerFor(m_subtypes, snacHeader().subtype, packet()))
        appendChild(std::move(reader));
    return CParser::parse(a_body);
}

} // namespace NZylNetwork::NOscar
