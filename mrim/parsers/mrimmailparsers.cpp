/*
 * Copies the fields of a new-mail notice and of a mail key answer into the packet, in the order
 * they are sent. Each parse() returns the bytes it took, as the difference in what the body has
 * available.
 */
#include "parsers/mrimmailparsers.h"

#include "mrimconstants.h"

namespace NZylNetwork::NMailRu {

namespace {

constexpr quint32 kPopSessionSuccess = 1;

} // namespace

qint64 CNewMailParser::parse(QIODevice* a_body)
{
    qint64 const before = a_body->bytesAvailable();
    packet()->appendValue(read<quint32>(a_body, false), kMrimUnreadCountValue);
    packet()->appendValue(readMrimString(a_body), kMrimMailSenderValue);
    packet()->appendValue(readMrimString(a_body), kMrimMailSubjectValue);
    return before - a_body->bytesAvailable();
}

qint64 CPopSessionParser::parse(QIODevice* a_body)
{
    qint64 const before = a_body->bytesAvailable();
    quint32 const status = read<quint32>(a_body, false);
    // Stored for any status, while the key is set only on success, so whoever uses the packet
    // should look at the status first.
    packet()->appendValue(status, kMrimMailKeyStatusValue);
    if (status == kPopSessionSuccess)
        packet()->appendValue(readMrimString(a_body), kMrimMailKeyValue);
    return before - a_body->bytesAvailable();
}

} // namespace NZylNetwork::NMailRu
