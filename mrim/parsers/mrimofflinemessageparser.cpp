/*
 * Moves an offline message's id and then its text from the body into the packet, leaving the
 * headers and encoding inside the text undecoded.
 */
#include "parsers/mrimofflinemessageparser.h"

#include "mrimconstants.h"

namespace NZylNetwork::NMailRu {

qint64 CMrimOfflineMessageParser::parse(QIODevice* a_body)
{
    qint64 const before = a_body->bytesAvailable();
    packet()->appendValue(read<quint64>(a_body, false), kMrimOfflineIdValue);
    packet()->appendValue(readMrimString(a_body), kMrimMessageTextValue);
    return before - a_body->bytesAvailable();
}

} // namespace NZylNetwork::NMailRu
