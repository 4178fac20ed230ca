#pragma once

#include "coders/snaccoder.h"

namespace NZylNetwork::NOscar {

// The typing notification 04/14 to the recipient Uin: Cookie, channel 1 and
// the NotifyType.
class CTypingNotifyCoder : public CSnacCoder
{
public:
    using CSnacCoder::CSnacCoder;

    qint64 write(QIODevice* a_device) override;
};

} // namespace NZylNetwork::NOscar
