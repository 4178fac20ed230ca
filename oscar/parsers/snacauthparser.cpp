/*
 * Gives CFamilyParser the table that maps login subtypes to their readers.
 */
#include "parsers/snacauthparser.h"

#include "parsers/snacauthloginparser.h"
#include "parsers/snacauthmd5replyparser.h"

namespace NZylNetwork::NOscar {

namespace {

// Each reader named here must be constructible from the packet alone, as makeReader does it.
ReaderTable const kAuthReaders = {
    { 0x0003, &makeReader<CSnacAuthLoginParser> },
    { 0x0007, &makeReader<CSnacAuthMd5replyParser> },
};

} // namespace

CSnacAuthParser::CSnacAuthParser(XPacket<CFlapParser>* a_packet)
    : CFamilyParser(a_packet, kAuthReaders)
{
}

} // namespace NZylNetwork::NOscar
