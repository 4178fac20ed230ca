#pragma once

#include "parsers/snacparser.h"

namespace NZylNetwork::NOscar {

// The typing notification 04/14: the Uin of who types and the NotifyType,
// stored only once the whole body is read.
class CTypingNotifyParser : public CSnacParser
{
public:
    using CSnacParser::CSnacParser;

    // The bytes consumed.
    qint64 parse(QIODevice* a_body) override;
};

} // namespace NZylNetwork::NOscar
