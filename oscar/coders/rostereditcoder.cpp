#include "coders/rostereditcoder.h"

#include <QList>

#include <algorithm>

namespace NZylNetwork::NOscar {

qint64 CRosterEditCoder::write(QIODevice* a_device)
{
    _LIST_ENTRY const entry = packet()->value<_LIST_ENTRY>(NValues::Items);
    QByteArray const tlvs = gather([&](QIODevice* a_block) {
        QList<unsigned short> types = entry.tlvs.keys();
        std::sort(types.begin(), types.end());
        for (unsigned short const type : types)
            writeTlvRawData(a_block, type, entry.tlvs.value(type), true);
    });
    QByteArray const name = entry.name.toUtf8();
    // An item too long for its length words makes the frame too long too:
    // writeFlapData refuses it before anything is written.
    return writeSnacData(a_device, gather([&](QIODevice* a_body) {
        writeInteger(a_body, quint16(name.size()), true);
        a_body->write(name);
        writeInteger(a_body, entry.groupId, true);
        writeInteger(a_body, entry.itemId, true);
        writeInteger(a_body, entry.itemType, true);
        writeInteger(a_body, quint16(tlvs.size()), true);
        a_body->write(tlvs);
    }));
}

} // namespace NZylNetwork::NOscar
