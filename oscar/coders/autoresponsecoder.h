#pragma once

#include "coders/snaccoder.h"

namespace NZylNetwork::NOscar {

// The acknowledgement 04/0B of a received message: its Cookie and Channel
// and the sender's Uin, with the reason 3.
class CAutoResponseCoder : public CSnacCoder
{
public:
    using CSnacCoder::CSnacCoder;

    qint64 write(QIODevice* a_device) override;
};

} // namespace NZylNetwork::NOscar
