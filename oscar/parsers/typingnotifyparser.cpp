/*
 * Reads the body in wire order into locals, then fills the packet and marks it complete, so that a
 * read that throws leaves neither value behind.
 */
#include "parsers/typingnotifyparser.h"

#include <zyl/network/check.h>
#include <zyl/network/writenotifytype.h>

namespace NZylNetwork::NOscar {

qint64 CTypingNotifyParser::parse(QIODevice* a_body)
{
    if (!packet())
        throw CInvalidPacketException(QStringLiteral("There are no packets to parse. ") + ZYL_NETWORK_HERE);
    qint64 const before = a_body->bytesAvailable();
    // The cookie and the channel are read only to reach the name after them.
    read<quint64>(a_body, true); // the cookie
    read<unsigned short>(a_body, true); // the channel
    unsigned char const nameLength = read<unsigned char>(a_body, true);
    QString const uin = readString(a_body, nameLength);
    auto const kind = NValues::WriteNotifyType(read<unsigned short>(a_body, true));
    packet()->appendValue(uin, NValues::Uin);
    packet()->appendValue(kind, NValues::NotifyType);
    packet()->setCompleted();
    return before - a_body->bytesAvailable();
}

} // namespace NZylNetwork::NOscar
