/*
 * Writes the text lines of the peer file transfer: one base class forms the line, and the two
 * small classes choose its word and the packet value that follows it.
 */
#include "transfercoders.h"

#include "mrimconstants.h"
#include "transferline.h"

namespace NZylNetwork::NMailRu {

CMrimTransferLineCoder::CMrimTransferLineCoder(TransferPacket* a_packet, char const* a_word, NValues::ValueName a_name)
    : m_packet(a_packet)
    , m_word(a_word)
    , m_name(a_name)
{
}

qint64 CMrimTransferLineCoder::write(QIODevice* a_device)
{
    QString const value = m_packet->value<QString>(m_name);
    qint64 const text = a_device->write((QLatin1String(m_word) + QLatin1Char(' ') + value).toUtf8());
    // The zero byte is what the reader takes as the end of the line. With both writes whole, a
    // hello for uin "42" returns 15 + 1 = 16.
    qint64 const end = a_device->write(QByteArray(1, '\0'));
    return text + end;
}

CMrimTransferHelloCoder::CMrimTransferHelloCoder(TransferPacket* a_packet)
    : CMrimTransferLineCoder(a_packet, kTransferHelloWord, kTransferHelloUinValue)
{
}

CMrimGetFileCoder::CMrimGetFileCoder(TransferPacket* a_packet)
    : CMrimTransferLineCoder(a_packet, kTransferGetFileWord, kTransferFileNameValue)
{
}

} // namespace NZylNetwork::NMailRu
