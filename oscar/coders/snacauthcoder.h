#pragma once

#include "coders/snaccoder.h"

namespace NZylNetwork::NOscar {

// The key request 17/06 of the login. A packet whose SNAC header is of
// family 0x0017 but another subtype writes nothing.
class CSnacAuthCoder : public CSnacCoder
{
public:
    using CSnacCoder::CSnacCoder;

    qint64 write(QIODevice* a_device) override;
};

} // namespace NZylNetwork::NOscar
