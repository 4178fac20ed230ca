#include "parsers/ssientryparser.h"

#include <QBuffer>
#include <QList>

namespace NZylNetwork::NOscar {

CSsiEntryParser::CSsiEntryParser(int a_count, XPacket<CFlapParser>* a_packet)
    : CSnacParser(a_packet)
    , m_count(a_count)
{
}

qint64 CSsiEntryParser::parse(QIODevice* a_body)
{
    qint64 const before = a_body->bytesAvailable();
    QList<_LIST_ENTRY> items;
    if (m_count == kUntilBodyEnds) {
        try {
            while (a_body->bytesAvailable() > 0)
                items << readEntry(a_body);
        } catch (CInsufficientDataException const&) {
            // The items before the cut one are whole: they are delivered.
        }
    } else {
        for (int item = 0; item < m_count; ++item)
            items << readEntry(a_body);
    }
    packet()->appendValue(items, NValues::Items);
    return before - a_body->bytesAvailable();
}

_LIST_ENTRY CSsiEntryParser::readEntry(QIODevice* a_body)
{
    _LIST_ENTRY entry;
    // Servers keep the names as UTF-8, as this client writes them; what
    // another client wrote in another encoding is kept as it came.
    QByteArray const name = readRawData(a_body, read<unsigned short>(a_body, true));
    entry.name = QString::fromUtf8(name);
    if (entry.name.toUtf8() != name)
        entry.nameBytes = name;
    entry.groupId = read<unsigned short>(a_body, true);
    entry.itemId = read<unsigned short>(a_body, true);
    entry.itemType = read<unsigned short>(a_body, true);
    // The TLVs are read inside their block, so that one overrunning it cuts
    // this item rather than taking bytes of the next.
    QByteArray block = readRawData(a_body, read<unsigned short>(a_body, true));
    QBuffer tlvs(&block);
    tlvs.open(QIODevice::ReadOnly);
    entry.tlvs = readTlvList(&tlvs, -1, true);
    return entry;
}

} // namespace NZylNetwork::NOscar
