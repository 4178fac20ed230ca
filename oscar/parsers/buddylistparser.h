#pragma once

#include "parsers/snacparser.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace NZylNetwork::NOscar {

// What one user-information block of a 03/0B says of its user; a value the
// block does not carry stays unset.
struct _USER_PRESENCE
{
    QString uin;
    std::optional<unsigned int> status;
    std::optional<QByteArray> iconHash;
    std::optional<QString> statusText;
    std::optional<QString> mood;
    // TLV 0x000A, the user's external IPv4 address.
    std::optional<unsigned int> address;
};

// Family 0x0003, presence. 03/0B: the first user's Uin, Status, Data (icon
// hash), StatusText and StatusIcon (mood), IpAddress, and each further whole block as
// one _USER_PRESENCE of Items, in body order, so that no user takes another's
// values. 03/0C: the UinList of the users gone offline.
class CBuddyListParser : public CSnacParser
{
public:
    using CSnacParser::CSnacParser;

    qint64 parse(QIODevice* a_body) override;

private:
    void parseOnlineStatus(QIODevice* a_body);
    void parseOfflineStatus(QIODevice* a_body);
    // One block; the first block's values are stored as they are read.
    _USER_PRESENCE readPresence(QIODevice* a_body, bool a_storeValues);
    // The BART items of one TLV 0x001D, never reading past a_value.
    void parseBartInfo(QIODevice* a_value, _USER_PRESENCE& a_presence, bool a_storeValues);
};

} // namespace NZylNetwork::NOscar
