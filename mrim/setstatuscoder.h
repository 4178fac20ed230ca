#pragma once

#include "mrimcoder.h"

namespace NZylNetwork::NMailRu {

// The writer of the own status change (0x1022) from the status word (value
// 9) and the extended-status id, title and description (values 19, 18, 17).
class CSetStatusCoder : public CMrimCoder
{
public:
    using CMrimCoder::CMrimCoder;

    qint64 write(QIODevice* a_device) override;
};

} // namespace NZylNetwork::NMailRu
