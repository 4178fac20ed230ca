/*
 * Hands a body made up of nothing but items to the item reader, which gets no count here.
 */
#include "parsers/contactscommandparser.h"

#include "parsers/ssientryparser.h"

namespace NZylNetwork::NOscar {

qint64 CContactsCommandParser::parse(QIODevice* a_body)
{
    appendChild(std::make_unique<CSsiEntryParser>(CSsiEntryParser::kUntilBodyEnds, packet()));
    return CParser::parse(a_body);
}

} // namespace NZylNetwork::NOscar
