/*
 * Moves the fields of a file offer and of its acknowledgement from the body into the packet.
 * Fields are read strictly in the order they are sent, including those that are not kept, because
 * each one starts where the last ended.
 */
#include "parsers/mrimfiletransferparsers.h"

#include "mrimconstants.h"

namespace NZylNetwork::NMailRu {

qint64 CMrimFileTransferParser::parse(QIODevice* a_body)
{
    qint64 const before = a_body->bytesAvailable();
    XPacket<CMailRuParser>* const target = packet();
    QString const peer = readMrimString(a_body);
    quint32 const cookie = read<quint32>(a_body, false);
    quint32 const size = read<quint32>(a_body, false);
    read<quint32>(a_body, false);
    QString files = readMrimString(a_body);
    // A word other than 0 announces a further block: one word to step over, then a list that
    // replaces the one read above.
    if (read<quint32>(a_body, false) != 0) {
        read<quint32>(a_body, false);
        files = readMrimString(a_body);
    }
    QString const addresses = readMrimString(a_body);
    // Stored only after the last read, so an offer cut short throws before any of these values is
    // set.
    target->appendValue(peer, kMrimTransferPeerValue);
    target->appendValue(cookie, kMrimTransferCookieValue);
    target->appendValue(size, kMrimTransferSizeValue);
    target->appendValue(files, kMrimTransferFileListValue);
    target->appendValue(addresses, kMrimTransferAddressesValue);
    return before - a_body->bytesAvailable();
}

qint64 CMrimFileTransferAckParser::parse(QIODevice* a_body)
{
    qint64 const before = a_body->bytesAvailable();
    XPacket<CMailRuParser>* const target = packet();
    // Here each value is stored as it is read, so a short body can leave the earlier ones in the
    // packet.
    target->appendValue(read<quint32>(a_body, false), kMrimTransferStatusValue);
    target->appendValue(readMrimString(a_body), kMrimTransferPeerValue);
    target->appendValue(read<quint32>(a_body, false), kMrimTransferCookieValue);
    return before - a_body->bytesAvailable();
}

} // namespace NZylNetwork::NMailRu
