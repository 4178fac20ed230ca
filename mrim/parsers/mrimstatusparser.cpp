/*
 * Reads a status change field by field in wire order and stores each field but one under its own
 * value name.
 */
#include "parsers/mrimstatusparser.h"

#include "mrimconstants.h"

namespace NZylNetwork::NMailRu {

qint64 CMrimStatusParser::parse(QIODevice* a_body)
{
    qint64 const before = a_body->bytesAvailable();
    XPacket<CMailRuParser>* const target = packet();
    target->appendValue(read<quint32>(a_body, false), kMrimStatusValue);
    for (NValues::ValueName const name :
        { kMrimXStatusIdValue, kMrimXStatusTitleValue, kMrimXStatusDescriptionValue, kMrimUinValue })
        target->appendValue(readMrimString(a_body), name);
    // Read only to step over these four bytes; without it the client text would begin at the wrong
    // place.
    read<quint32>(a_body, false);
    target->appendValue(readMrimString(a_body), kMrimClientTextValue);
    return before - a_body->bytesAvailable();
}

} // namespace NZylNetwork::NMailRu
