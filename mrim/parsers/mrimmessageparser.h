#pragma once

#include "parsers/mrimpacketparser.h"

namespace NZylNetwork::NMailRu {

// The reader of a message delivered to the account (0x1009): its id, flags
// and sender, then by the flags the authorisation request's text, nothing
// (typing notices and messages without text) or the text as UTF-8.
class CMrimMessageParser : public CMrimPacketParser
{
public:
    using CMrimPacketParser::CMrimPacketParser;

    // CInsufficientDataException when a field runs past the body.
    qint64 parse(QIODevice* a_body) override;
    // The request text inside the Base64 payload; a payload shorter than
    // the lengths it announces gives an empty text.
    void readAutorizeMessage(QIODevice* a_body);
};

} // namespace NZylNetwork::NMailRu
