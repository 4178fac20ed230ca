#pragma once

#include "parsers/snacparser.h"

namespace NZylNetwork::NOscar {

// The key reply 17/07: the key that salts the password hash, as AuthKey.
class CSnacAuthMd5replyParser : public CSnacParser
{
public:
    using CSnacParser::CSnacParser;

    // The key's length + 2.
    qint64 parse(QIODevice* a_body) override;
};

} // namespace NZylNetwork::NOscar
