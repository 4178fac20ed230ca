#include "coders/rostereditcoder.h"

#include <QList>

#include <algorithm>

namespace NZylNetwork::NOscar {

namespace {

// The bytes the item's name came in while the name is still the text read
// from them; a name the user changed is written as UTF-8.
QByteArray wireName(_LIST_ENTRY const& a_entry)
{
    if (!a_entry.nameBytes.isEmpty() && QString::fromUtf8(a_entry.nameBytes) == a_entry.name)
        return a_entry.nameBytes;
    return a_entry.name.toUtf8();
}

} // namespace

qint64 CRosterEditCoder::write(QIODevice* a_device)
{
    _LIST_ENTRY const entry = packet()->value<_LIST_ENTRY>(NValues::Items);
    QByteArray const tlvs = gather([&](QIODevice* a_block) {
        QList<unsigned short> types = entry.tlvs.keys();
        std::sort(types.begin(), types.end());
        for (unsigned short const type : types)
            writeTlvRawData(a_block, type, entry.tlvs.value(type), true);
    });
    QByteArray const name = wireName(entry);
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
