/*
 * Reads the SNAC header, stores it in the packet and passes the rest of the body to a child reader
 * chosen by family. The header goes in first because snacHeader() takes it from the packet, not
 * from a field.
 */
#include "parsers/snacparser.h"

#include "parsers/buddyiconparser.h"
#include "parsers/buddylistparser.h"
#include "parsers/genericparser.h"
#include "parsers/icqfamilyparser.h"
#include "parsers/messagefamilyparser.h"
#include "parsers/readerfactory.h"
#include "parsers/snacauthparser.h"
#include "parsers/snacssiparser.h"

namespace NZylNetwork::NOscar {

namespace {

// The body reader of each SNAC family; a family without one leaves the
// packet with its two headers.
ReaderTable const kFamilyReaders = {
    { 0x0001, &makeReader<CGenericParser> },
    { 0x0003, &makeReader<CBuddyListParser> },
    { 0x0004, &makeReader<CMessageFamilyParser> },
    { 0x0010, &makeReader<CBuddyIconParser> },
    { 0x0013, &makeReader<CSnacSSIParser> },
    { 0x0015, &makeReader<CIcqFamilyParser> },
    { 0x0017, &makeReader<CSnacAuthParser> },
};

} // namespace

void CSnacParser::parseBody(QIODevice* a_body)
{
    parseSnac(a_body);
}

void CSnacParser::parseSnac(QIODevice* a_body)
{
    _SNAC_HEADER header;
    header.family = read<unsigned short>(a_body, true);
    header.subtype = read<unsigned short>(a_body, true);
    header.flags = read<unsigned short>(a_body, true);
    header.requestId = read<unsigned int>(a_body, true);
    packet()->appendValue(header, NValues::SnacHeader);
    // The flag announces a block with its own length ahead of the family's data: for a length of
    // 6, 8 bytes are passed over.
    if (header.flags & kSnacExtraBlockFlag)
        readRawData(a_body, read<unsigned short>(a_body, true));
    if (std::unique_ptr<CFlapParser> reader = parserFor(header.family))
        appendChild(std::move(reader));
    // Only running out of data is absorbed here; other exceptions go on to the caller. The reader
    // has to be appended before this call.
    try {
        CParser::parse(a_body);
    } catch (CInsufficientDataException const&) {
        // A family reader that runs out of body leaves what it has read.
    }
}

_SNAC_HEADER CSnacParser::snacHeader() const
{
    // Meaningful only after parseSnac has stored the header.
    return packet()->value<_SNAC_HEADER>(NValues::SnacHeader);
}

std::unique_ptr<CFlapParser> CSnacParser::parserFor(unsigned short a_family) const
{
    return readerFor(kFamilyReaders, a_family, packet());
}

} // namespace NZylNetwork::NOscar
