/*
 * Passes on whatever the socket holds as one finished packet, without looking for line or block
 * boundaries, so a line may arrive split over two packets.
 */
#include "parsers/mrimtransferparser.h"

#include "mrimconstants.h"
#include <zyl/network/check.h>

namespace NZylNetwork::NMailRu {

CMrimTransferParser::CMrimTransferParser(XPacket<CMrimTransferParser>* a_packet)
    : m_packet(a_packet)
{
}

qint64 CMrimTransferParser::parse(QIODevice* a_device)
{
    QByteArray const bytes = a_device->readAll();
    qCDebug(networkLog).noquote() << "[MRIM_TRANSFER_PARSER]\tNew data on socket. Size:" << bytes.size();
    m_packet->appendValue(bytes, kTransferDataValue);
    m_packet->setCompleted();
    return 0;
}

} // namespace NZylNetwork::NMailRu
