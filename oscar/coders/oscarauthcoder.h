#pragma once

#include "coders/flapcoder.h"

namespace NZylNetwork::NOscar {

// The client's hello on channel 1, the same for every connection.
class COscarAuthCoder : public CFlapCoder
{
public:
    using CFlapCoder::CFlapCoder;

    qint64 write(QIODevice* a_device) override;
};

} // namespace NZylNetwork::NOscar
