/*
 * Builds the body of a contact-list edit in memory and hands it to writeMrimData() in one piece.
 * The header's command decides the layout: a modify puts the entry's number in front, an add puts
 * the authorization text and a zero after the common fields. The fields carry no names, so their
 * order is the format.
 */
#include "rostereditcoder.h"

#include "mrimcommands.h"
#include "mrimcontactlistitem.h"
#include "mrimpacketheader.h"
#include "mrimproperties.h"
#include <zyl/protocol/protocolproperties.h>

#include <QBuffer>

namespace NZylNetwork::NMailRu {

namespace {

constexpr quint32 kRosterEditNoNumber = 0xFFFFFFFF;

} // namespace

qint64 CRosterEditCoder::write(QIODevice* a_device)
{
    auto const header = packet()->value<mrim_packet_header_t>(kMrimHeaderValue);
    auto const entry = packet()->value<MrimContactListItem>(kMrimEditEntryValue);
    bool const adds = header.msg == kMrimAddContact;

    QByteArray body;
    QBuffer buffer(&body);
    buffer.open(QIODevice::WriteOnly);
    if (header.msg == kMrimModifyContact) {
        // An entry without a stored number still needs this field, or the later ones would shift;
        // it then gets kRosterEditNoNumber.
        QVariant const number = entry.properties.value(PROPERTIES::mailRuId);
        writeInteger(&buffer, number.isValid() ? number.toUInt() : kRosterEditNoNumber, false);
    }
    writeInteger(&buffer, entry.flags, false);
    writeInteger(&buffer, entry.id, false);
    writeMrimString(&buffer, entry.name, false);
    writeMrimString(&buffer, entry.properties.value(PROPERTIES::Caption).toString(), true);
    writeInteger(&buffer, quint32(0), false);
    if (adds) {
        writeMrimString(&buffer, QString::fromLatin1(kAddAuthorizationText), false);
        writeInteger(&buffer, quint32(0), false);
    }
    // The phone number is a trailing field, left out altogether when the entry has none.
    if (entry.type == MrimContact && entry.properties.contains(PROPERTIES::PhoneNumber))
        writeMrimString(&buffer, entry.properties.value(PROPERTIES::PhoneNumber).toString(), false);
    buffer.close();
    return writeMrimData(a_device, body);
}

} // namespace NZylNetwork::NMailRu
