/*
 * Gives CFamilyParser the table that maps list subtypes to their readers.
 */
#include "parsers/snacssiparser.h"

#include "parsers/contactscommandparser.h"
#include "parsers/contactsparser.h"
#include "parsers/editackparser.h"
#include "parsers/pleaseauthorizeparser.h"

namespace NZylNetwork::NOscar {

namespace {

// Subtypes 0x0008, 0x0009 and 0x000A share one reader, so its type does not tell which change
// came; the subtype in the SNAC header does.
ReaderTable const kListReaders = {
    { 0x0006, &makeReader<CContactsParser> },
    { 0x0008, &makeReader<CContactsCommandParser> },
    { 0x0009, &makeReader<CContactsCommandParser> },
    { 0x000A, &makeReader<CContactsCommandParser> },
    { 0x000E, &makeReader<CEditAckParser> },
    { 0x0019, &makeReader<CPleaseAuthorizeParser> },
};

} // namespace

CSnacSSIParser::CSnacSSIParser(XPacket<CFlapParser>* a_packet)
    : CFamilyParser(a_packet, kListReaders)
{
}

} // namespace NZylNetwork::NOscar
