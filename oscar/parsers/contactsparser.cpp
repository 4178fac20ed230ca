/*
 * Reads the three bytes ahead of the items, then leaves the counted items to a child reader.
 */
#include "parsers/contactsparser.h"

#include "parsers/ssientryparser.h"

namespace NZylNetwork::NOscar {

qint64 CContactsParser::parse(QIODevice* a_body)
{
    read<unsigned char>(a_body, true); // the list format version
    unsigned short const count = read<unsigned short>(a_body, true);
    appendChild(std::make_unique<CSsiEntryParser>(count, packet()));
    // The 3 covers the version byte and the two-byte count.
    return 3 + CParser::parse(a_body);
}

} // namespace NZylNetwork::NOscar
