#pragma once

#include "mrimcoder.h"

namespace NZylNetwork::NMailRu {

// The writer of the login packet (0x1038) from the login (value 1), the
// password (value 12) and the status word (value 9), followed by the
// client's fixed description of itself.
class CLoginCoder : public CMrimCoder
{
public:
    using CMrimCoder::CMrimCoder;

    qint64 write(QIODevice* a_device) override;

    // The 22 bytes that end the login body.
    static constexpr int kTrailerSize = 22;
};

} // namespace NZylNetwork::NMailRu
