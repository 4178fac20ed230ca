#pragma once

#include "mrimcoder.h"

namespace NZylNetwork::NMailRu {

// The writer of a search (0x1029) from the parameters of value 12: the
// address of "uin" (or "email") split into user and domain, else the
// nickname then the last name; then the online flag.
class CSearchCoder : public CMrimCoder
{
public:
    using CMrimCoder::CMrimCoder;

    qint64 write(QIODevice* a_device) override;
};

} // namespace NZylNetwork::NMailRu
