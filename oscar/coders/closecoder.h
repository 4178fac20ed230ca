#pragma once

#include "coders/flapcoder.h"

namespace NZylNetwork::NOscar {

// The empty frame that ends a session, on the channel of the packet's FLAP
// header (4).
class CCloseCoder : public CFlapCoder
{
public:
    using CFlapCoder::CFlapCoder;

    qint64 write(QIODevice* a_device) override;
};

} // namespace NZylNetwork::NOscar
