#pragma once

#include "coders/snaccoder.h"

namespace NZylNetwork::NOscar {

// The login request 17/02: the account's Uin and the password hash, sent as
// AuthKey, with the client's identification.
class CSnacAuthLogonCoder : public CSnacCoder
{
public:
    using CSnacCoder::CSnacCoder;

    qint64 write(QIODevice* a_device) override;
};

} // namespace NZylNetwork::NOscar
