#pragma once

#include "parsers/snacparser.h"

namespace NZylNetwork::NOscar {

// A contact's authorisation request 13/19: its Uin and the MessageText it
// asks with, empty when the body ends after the name. Clients write the
// text as UTF-8; bytes that are no UTF-8 are decoded as guessed.
class CPleaseAuthorizeParser : public CSnacParser
{
public:
    using CSnacParser::CSnacParser;

    qint64 parse(QIODevice* a_body) override;
};

} // namespace NZylNetwork::NOscar
