#pragma once

#include "coders/flapcoder.h"

namespace NZylNetwork::NOscar {

// Base of every SNAC writer.
class CSnacCoder : public CFlapCoder
{
public:
    using CFlapCoder::CFlapCoder;

    // One channel-2 frame: the packet's SNAC header, then a_body. The
    // header's flags are written as they are; no extra block ever is.
    qint64 writeSnacData(QIODevice* a_device, QByteArray const& a_body);
};

} // namespace NZylNetwork::NOscar
