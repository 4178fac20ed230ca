/*
 * Stores an edit's status and then, only when bytes remain after it, the entry's number, and
 * returns how many bytes both took.
 */
#include "parsers/mrimrosteraskparser.h"

#include "mrimconstants.h"

namespace NZylNetwork::NMailRu {

qint64 CMrimRosterAskParser::parse(QIODevice* a_body)
{
    qint64 const before = a_body->bytesAvailable();
    packet()->appendValue(read<quint32>(a_body, false), kMrimAckStatusValue);
    if (a_body->bytesAvailable() > 0)
        packet()->appendValue(read<quint32>(a_body, false), kMrimNewNumberValue);
    return before - a_body->bytesAvailable();
}

} // namespace NZylNetwork::NMailRu
