#pragma once

#include "coders/snaccoder.h"

namespace NZylNetwork::NOscar {

// The body of the key request: the account's Uin.
class CAuthSignonCoder : public CSnacCoder
{
public:
    using CSnacCoder::CSnacCoder;

    qint64 write(QIODevice* a_device) override;
};

} // namespace NZylNetwork::NOscar
