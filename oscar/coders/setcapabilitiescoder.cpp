/*
 * Sends a list of capability GUIDs as a SNAC body that writeGuids fills with one TLV.
 */
#include "coders/setcapabilitiescoder.h"

#include <QList>
#include <QUuid>

namespace NZylNetwork::NOscar {

namespace {

constexpr unsigned short kCapabilitiesTlv = 0x0005;

} // namespace

qint64 CSetCapabilitiesCoder::write(QIODevice* a_device)
{
    return writeSnacData(a_device, gather([this](QIODevice* a_body) { writeGuids(a_body); }));
}

qint64 CSetCapabilitiesCoder::writeGuids(QIODevice* a_body)
{
    // Each GUID adds 16 bytes, so three make 48; an empty list still gives the TLV, with no value.
    QByteArray guids;
    // The bytes in the order of the textual form.
    for (QUuid const& guid : packet()->value<QList<QUuid>>(NValues::Params))
        guids += guid.toRfc4122();
    return writeTlvRawData(a_body, kCapabilitiesTlv, guids, true);
}

} // namespace NZylNetwork::NOscar
