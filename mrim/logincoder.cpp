/*
 * Builds the login packet's body in memory and hands it to writeMrimData for the device. The
 * login, password and status come from the coder's packet, and the constants below supply the
 * rest.
 */
#include "logincoder.h"

#include "mrimconstants.h"

#include <QBuffer>

namespace NZylNetwork::NMailRu {

namespace {

constexpr char kClientDescription[] = "client=\"magent\" version=\"5.1\" build=\"2214\")";
constexpr char kLanguage[] = "ru";
constexpr char kClientName[] = "MRA 5.1 (Build 2214);";
// The words after the client's name, in wire order.
constexpr quint32 kClientWords[] = { 2214, 281, 218, 0x7FFFFFFF, 0, 1, 3, 0, 0 };
constexpr quint32 kNoExtendedFlags = 0xFFFFFFFF;

} // namespace

qint64 CLoginCoder::write(QIODevice* a_device)
{
    XPacket<CMailRuParser> const* const source = packet();
    QString const login = source->value<QString>(kMrimUinValue);
    QString const password = source->value<QString>(kMrimPasswordValue);
    quint32 const status = source->value<quint32>(kMrimStatusValue);

    // The body is finished before anything reaches a_device, since writeMrimData takes it as one
    // byte array.
    QByteArray body;
    QBuffer buffer(&body);
    buffer.open(QIODevice::WriteOnly);
    // The order of these writes is the wire layout, so moving one shifts each field after it.
    writeMrimString(&buffer, login, false);
    writeMrimString(&buffer, password, false);
    writeInteger(&buffer, status, false);
    writeMrimString(&buffer, QString(), false);
    writeMrimString(&buffer, QString(), true);
    writeMrimString(&buffer, QString(), true);
    writeInteger(&buffer, kNoExtendedFlags, false);
    for (char const* text : { kClientDescription, kLanguage, kClientName })
        writeMrimString(&buffer, QString::fromLatin1(text), false);
    for (quint32 const word : kClientWords)
        writeInteger(&buffer, word, false);
    // The trailer carries its length first: the number 22, then 22 zero bytes.
    writeInteger(&buffer, quint32(kTrailerSize), false);
    buffer.write(QByteArray(kTrailerSize, '\0'));
    buffer.close();
    return writeMrimData(a_device, body);
}

} // namespace NZylNetwork::NMailRu
