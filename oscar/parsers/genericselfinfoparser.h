#pragma once

#include "parsers/snacparser.h"

namespace NZylNetwork::NOscar {

// The own user information 01/0F: the account's Uin and, when the server
// sends it, the external IpAddress it sees. A body cut short keeps what was
// read before the cut.
class CGenericSelfInfoParser : public CSnacParser
{
public:
    using CSnacParser::CSnacParser;

    qint64 parse(QIODevice* a_body) override;
};

} // namespace NZylNetwork::NOscar
