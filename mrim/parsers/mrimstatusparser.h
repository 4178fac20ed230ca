#pragma once

#include "parsers/mrimpacketparser.h"

namespace NZylNetwork::NMailRu {

// The reader of a contact's status change (0x100F): the status word, the
// extended-status id, title and description, the address, a word nobody
// uses and the contact's client text.
class CMrimStatusParser : public CMrimPacketParser
{
public:
    using CMrimPacketParser::CMrimPacketParser;

    // CInsufficientDataException when the body ends inside a field.
    qint64 parse(QIODevice* a_body) override;
};

} // namespace NZylNetwork::NMailRu
