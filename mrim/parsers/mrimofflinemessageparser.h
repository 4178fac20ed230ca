#pragma once

#include "parsers/mrimpacketparser.h"

namespace NZylNetwork::NMailRu {

// The reader of an offline message (0x101D): the server's 8-byte id, kept
// as received, and the mail-like text.
class CMrimOfflineMessageParser : public CMrimPacketParser
{
public:
    using CMrimPacketParser::CMrimPacketParser;

    // CInsufficientDataException when the id or the text runs past the body.
    qint64 parse(QIODevice* a_body) override;
};

} // namespace NZylNetwork::NMailRu
