#pragma once

#include "parsers/mrimpacketparser.h"

namespace NZylNetwork::NMailRu {

// 0x1026, a file offer: the sender (value 1), the transfer cookie (3), the
// total size (12), the file-list text (45; the unicode block's list when
// it has one) and the address text (5).
class CMrimFileTransferParser : public CMrimPacketParser
{
public:
    using CMrimPacketParser::CMrimPacketParser;

    qint64 parse(QIODevice* a_body) override;
};

// 0x1027, an acknowledgement: the status (value 12), the other side's
// address (1) and the transfer cookie (3); the trailing text is not read.
class CMrimFileTransferAckParser : public CMrimPacketParser
{
public:
    using CMrimPacketParser::CMrimPacketParser;

    qint64 parse(QIODevice* a_body) override;
};

} // namespace NZylNetwork::NMailRu
