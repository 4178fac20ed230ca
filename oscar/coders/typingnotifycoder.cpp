/*
 * Gathers the body of a typing notification and sends it as one SNAC, after checking that the name
 * fits its one-byte length.
 */
#include "coders/typingnotifycoder.h"

#include <zyl/network/writenotifytype.h>

namespace NZylNetwork::NOscar {

qint64 CTypingNotifyCoder::write(QIODevice* a_device)
{
    quint64 const cookie = packet()->value<quint64>(NValues::Cookie);
    QByteArray const uin = packet()->value<QString>(NValues::Uin).toUtf8();
    auto const kind = packet()->value<NValues::WriteNotifyType>(NValues::NotifyType);
    // The limit counts UTF-8 bytes, not characters: 128 two-byte letters make 256 and throw.
    if (uin.size() > 0xFF)
        throw CInvalidValueTypeException();
    return writeSnacData(a_device, gather([&](QIODevice* a_body) {
        writeInteger(a_body, cookie, true);
        writeInteger(a_body, quint16(1), true);
        writeInteger(a_body, quint8(uin.size()), true);
        a_body->write(uin);
        writeInteger(a_body, quint16(kind), true);
    }));
}

} // namespace NZylNetwork::NOscar
