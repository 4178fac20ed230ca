#pragma once

#include "parsers/mrimpacketparser.h"

namespace NZylNetwork::NMailRu {

// The reader of a new-mail notice (0x1048): the unread count, the sender
// and the subject; later fields are left unread.
class CNewMailParser : public CMrimPacketParser
{
public:
    using CMrimPacketParser::CMrimPacketParser;

    qint64 parse(QIODevice* a_body) override;
};

// The reader of a mail key (0x1025): the status and, for status 1, the key.
class CPopSessionParser : public CMrimPacketParser
{
public:
    using CMrimPacketParser::CMrimPacketParser;

    qint64 parse(QIODevice* a_body) override;
};

} // namespace NZylNetwork::NMailRu
