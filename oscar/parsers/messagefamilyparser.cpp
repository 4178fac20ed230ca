/*
 * Binds two subtypes to their readers; the table has static storage, as the base class keeps a
 * reference to it.
 */
#include "parsers/messagefamilyparser.h"

#include "parsers/messageparser.h"
#include "parsers/typingnotifyparser.h"

namespace NZylNetwork::NOscar {

namespace {

ReaderTable const kMessagingReaders = {
    { 0x0007, &makeReader<CMessageParser> },
    { 0x0014, &makeReader<CTypingNotifyParser> },
};

} // namespace

CMessageFamilyParser::CMessageFamilyParser(XPacket<CFlapParser>* a_packet)
    : CFamilyParser(a_packet, kMessagingReaders)
{
}

} // namespace NZylNetwork::NOscar
