#pragma once

#include "mrimconstants.h"
#include "parsers/mrimpacketparser.h"

#include <QString>

#include <type_traits>

namespace NZylNetwork::NMailRu {

// The reader of a body that is one UL (Field quint32) or one LPS (Field
// QString), stored under a_name. Bytes after the field are left unread.
template <class Field, NValues::ValueName Name> class XMrimFieldParser : public CMrimPacketParser
{
    static_assert(std::is_same_v<Field, quint32> || std::is_same_v<Field, QString>, "a UL or an LPS");

public:
    using CMrimPacketParser::CMrimPacketParser;

    qint64 parse(QIODevice* a_body) override
    {
        qint64 const before = a_body->bytesAvailable();
        if constexpr (std::is_same_v<Field, quint32>)
            packet()->appendValue(read<quint32>(a_body, false), Name);
        else
            packet()->appendValue(readMrimString(a_body), Name);
        return before - a_body->bytesAvailable();
    }
};

// 0x1002 and 0x1014: the ping period in seconds.
using CMrimHelloParser = XMrimFieldParser<quint32, kMrimPingPeriodValue>;
// 0x1005: the reason text.
using CMrimLoginRejectParser = XMrimFieldParser<QString, kMrimRejectReasonValue>;
// 0x1013: the reason word.
using CMrimLogoutParser = XMrimFieldParser<quint32, kMrimLogoutReasonValue>;
// 0x1012: the delivery status of a message sent, 0 for delivered.
using CMrimMessageAskParser = XMrimFieldParser<quint32, kMrimAckStatusValue>;
// 0x1033: the number of unread letters.
using CMrimMailBoxStatusParser = XMrimFieldParser<quint32, kMrimUnreadCountValue>;

} // namespace NZylNetwork::NMailRu
