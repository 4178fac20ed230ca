/*
 * Turns a set of search parameters into a body of code and value pairs and passes it to
 * writeMrimData(). An address search and a name search exclude each other: once a uin or an email
 * key is present, nickname and last name are not looked at. The online flag can follow either
 * kind.
 */
#include "searchcoder.h"

#include "mrimconstants.h"
#include <zyl/protocol/protocolproperties.h>

#include <QBuffer>
#include <QHash>
#include <QVariant>

#include <utility>

namespace NZylNetwork::NMailRu {

namespace {

enum SearchField : quint32
{
    kSearchUser = 0,
    kSearchDomain = 1,
    kSearchNickname = 2,
    kSearchLastName = 4,
    kSearchOnline = 9,
};

} // namespace

qint64 CSearchCoder::write(QIODevice* a_device)
{
    auto const params = packet()->value<QHash<QString, QVariant>>(kMrimSearchParamsValue);
    QByteArray body;
    QBuffer buffer(&body);
    buffer.open(QIODevice::WriteOnly);

    QString address = params.value(PROPERTIES::Uin).toString();
    if (address.isEmpty())
        address = params.value(PROPERTIES::Email).toString();
    // The choice rests on the keys, not on their text: an empty uin without an email still lands
    // here and writes two empty strings. An empty uin beside an email has already been replaced by
    // that email.
    if (params.contains(PROPERTIES::Uin) || params.contains(PROPERTIES::Email)) {
        // Anything after a second "@" is dropped; without one the domain is
        // empty.
        QStringList const parts = address.split(QLatin1Char('@'));
        writeInteger(&buffer, quint32(kSearchUser), false);
        writeMrimString(&buffer, parts.value(0), false);
        writeInteger(&buffer, quint32(kSearchDomain), false);
        writeMrimString(&buffer, parts.value(1), false);
    } else {
        // A fixed order, whatever the order of the hash.
        for (auto const& [key, code] : { std::pair { PROPERTIES::NickName, kSearchNickname },
                 std::pair { PROPERTIES::Family, kSearchLastName } }) {
            if (!params.contains(key))
                continue;
            writeInteger(&buffer, quint32(code), false);
            writeMrimString(&buffer, params.value(key).toString(), true);
        }
    }
    // The key's presence alone asks for online contacts; its value is not read, so a stored false
    // counts as well.
    if (params.contains(PROPERTIES::OnlineFlag)) {
        writeInteger(&buffer, quint32(kSearchOnline), false);
        writeInteger(&buffer, quint32(1), false);
    }
    buffer.close();
    return writeMrimData(a_device, body);
}

} // namespace NZylNetwork::NMailRu
