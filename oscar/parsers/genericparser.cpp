/*
 * Supplies the base class with a table of two subtype readers, which can be kept by reference
 * because it has static storage.
 */
#include "parsers/genericparser.h"

#include "parsers/genericselfinfoparser.h"
#include "parsers/genericservicereplyparser.h"

namespace NZylNetwork::NOscar {

namespace {

ReaderTable const kGenericServiceReaders = {
    { 0x0005, &makeReader<CGenericServiceReplyParser> },
    { 0x000F, &makeReader<CGenericSelfInfoParser> },
};

} // namespace

CGenericParser::CGenericParser(XPacket<CFlapParser>* a_packet)
    : CFamilyParser(a_packet, kGenericServiceReaders)
{
}

} // namespace NZylNetwork::NOscar
