#pragma once

#include "coders/snaccoder.h"

namespace NZylNetwork::NOscar {

// The channel-1 sign-on that presents the packet's Cookie to a BOS or
// service server: a bare frame body, no SNAC header.
class CNewConnectionCoder : public CSnacCoder
{
public:
    using CSnacCoder::CSnacCoder;

    qint64 write(QIODevice* a_device) override;
};

} // namespace NZylNetwork::NOscar
